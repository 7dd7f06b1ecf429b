#include "Zip.h"

#include "FileNames.h"
#include "FileReplace.h"
#include "FolderIndex.h"
#include "RegularFile.h"
#include "Ui.h"

#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include <zip.h>

ZipFileSpec ZipFileSpec::literal(const QString& path)
{
    ZipFileSpec spec;
    spec.m_path = path;
    return spec;
}

ZipFileSpec ZipFileSpec::wildcard(const QString& dir, const QString& pattern)
{
    ZipFileSpec spec;
    spec.m_path = dir;
    spec.m_pattern = pattern;
    spec.m_isWildcard = true;
    return spec;
}

QStringList ZipFileSpec::files() const
{
    if (!m_isWildcard)
        return QFileInfo(m_path).isFile() ? QStringList{m_path} : QStringList{};
    if (m_path.isEmpty())
        return {};
    const files::FolderIndex folder(m_path);
    QStringList result;
    for (const QString& name : folder.matching(m_pattern))
        result << folder.pathOf(name);
    return result;
}

namespace {

constexpr zip_uint32_t deflateLevel = 5;

QByteArray native(const QString& path)
{
    return files::encodeName(path);
}

struct ArchiveCloser
{
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

void reportProgress(zip_t*, double done, void* state)
{
    const auto* progress = static_cast<const ZipProgress*>(state);
    (*progress)(done);
}

// One file to archive, opened only when libzip reads it and only as a regular file reached without a
// link: the folder may be shared, and a name listed as a file may be a link or a FIFO by then.
struct RegularFileSource
{
    QString path;
    struct stat info;
    int fd = -1;
    zip_error_t error;
};

zip_int64_t regularFileCallback(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command)
{
    auto* source = static_cast<RegularFileSource*>(state);
    switch (command) {
    case ZIP_SOURCE_OPEN:
        source->fd = files::openRegularFile(source->path);
        if (source->fd < 0) {
            zip_error_set(&source->error, ZIP_ER_OPEN, 0);
            return -1;
        }
        return 0;
    case ZIP_SOURCE_READ: {
        const ssize_t read = ::read(source->fd, data, length);
        if (read < 0) {
            zip_error_set(&source->error, ZIP_ER_READ, errno);
            return -1;
        }
        return read;
    }
    case ZIP_SOURCE_CLOSE:
        ::close(source->fd);
        source->fd = -1;
        return 0;
    case ZIP_SOURCE_STAT: {
        auto* stat = static_cast<zip_stat_t*>(data);
        zip_stat_init(stat);
        stat->mtime = source->info.st_mtime;
        stat->valid |= ZIP_STAT_MTIME;
        return sizeof(*stat);
    }
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&source->error, data, length);
    case ZIP_SOURCE_FREE:
        if (source->fd >= 0)
            ::close(source->fd);
        zip_error_fini(&source->error);
        delete source;
        return 0;
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
        zip_error_set(&source->error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

// A source for the regular file `path`, whose rights and time `info` gives; nullptr when libzip fails.
zip_source_t* regularFileSource(zip_t* archive, const QString& path, const struct stat& info)
{
    auto* state = new RegularFileSource{path, info, -1, {}};
    zip_error_init(&state->error);
    zip_source_t* source = zip_source_function(archive, regularFileCallback, state);
    if (!source) {
        zip_error_fini(&state->error);
        delete state;
    }
    return source;
}

} // namespace

bool ZipFiles(const ZipFileSpec& spec, const QString& archivePath, const ZipProgress& progress)
{
    const QStringList sources = spec.files();
    if (sources.isEmpty() || archivePath.isEmpty())
        return false;

    // Written under a short temporary name beside the archive (one as long as the archive's own name
    // could pass the file system's limit) and renamed when complete, so a failure or a kill leaves
    // nothing, or the old archive whole, under the chosen name.
    QByteArray temporary = native(files::joinPath(QFileInfo(archivePath).path(), QStringLiteral(".vand-XXXXXX")));
    const int fd = ::mkstemp(temporary.data()); // private to its owner
    if (fd < 0)
        return false;
    // A replaced archive keeps its rights (libzip gives them on to the file it writes), or stays as it was.
    struct stat old
    {
    };
    const bool keepsRights = ::stat(native(archivePath).constData(), &old) != 0 || !S_ISREG(old.st_mode) ||
                             ::fchmod(fd, old.st_mode & 07777) == 0;
    ::close(fd);
    const auto fail = [&] {
        ::unlink(temporary.constData());
        return false;
    };
    if (!keepsRights)
        return fail();

    int error = 0;
    Archive archive(zip_open(temporary.constData(), ZIP_CREATE | ZIP_TRUNCATE, &error));
    if (!archive)
        return fail();
    QSet<QString> stored;
    for (const QString& source : sources) {
        const QString name = QFileInfo(source).fileName();
        if (stored.contains(name))
            continue;
        struct stat info
        {
        };
        const QString path = spec.followsLinks() ? QFileInfo(source).canonicalFilePath() : source;
        const int fd = files::openRegularFile(path);
        if (fd < 0)
            continue; // a link, a FIFO or a device in the folder is no file to archive
        const bool known = ::fstat(fd, &info) == 0;
        ::close(fd);
        zip_source_t* data = known ? regularFileSource(archive.get(), path, info) : nullptr;
        if (!data)
            return fail();
        // The name's own bytes: one that is not UTF-8 is stored as it stands, without the UTF-8 flag.
        const zip_int64_t index = zip_file_add(archive.get(), native(name).constData(), data, ZIP_FL_ENC_GUESS);
        if (index < 0) {
            zip_source_free(data);
            return fail();
        }
        // zlib's level 6 takes twice as long as the zip tool's -6 on a database; 5 is faster than the
        // tool and only a few per cent larger.
        zip_set_file_compression(archive.get(), zip_uint64_t(index), ZIP_CM_DEFLATE, deflateLevel);
        zip_file_set_external_attributes(archive.get(), zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                         zip_uint32_t(S_IFREG | (info.st_mode & 0777)) << 16);
        stored.insert(name);
    }
    if (stored.isEmpty())
        return fail();
    if (progress)
        zip_register_progress_callback_with_state(archive.get(), 0.01, reportProgress, nullptr,
                                                  const_cast<ZipProgress*>(&progress));
    if (zip_close(archive.get()) != 0)
        return fail(); // `archive` discards what libzip wrote aside
    archive.release();
    if (::rename(temporary.constData(), native(archivePath).constData()) != 0)
        return fail();
    return true;
}

namespace {

int codeOf(int zipError)
{
    switch (zipError) {
    case ZIP_ER_NOENT:
    case ZIP_ER_OPEN:
        return ZipCode::CannotOpen;
    case ZIP_ER_READ:
    case ZIP_ER_SEEK:
    case ZIP_ER_CRC:
    case ZIP_ER_ZLIB:
    case ZIP_ER_COMPRESSED_DATA:
        return ZipCode::ReadError;
    case ZIP_ER_EOF:
        return ZipCode::Truncated;
    case ZIP_ER_MEMORY:
        return ZipCode::OutOfMemory;
    case ZIP_ER_COMPNOTSUPP:
        return ZipCode::Unsupported;
    case ZIP_ER_ENCRNOTSUPP:
    case ZIP_ER_NOPASSWD:
    case ZIP_ER_WRONGPASSWD:
        return ZipCode::Encrypted;
    default:
        return ZipCode::NotAnArchive;
    }
}

// The part of an entry's name after its last "/" or "\"; empty for a folder.
QString baseName(const QString& entryName)
{
    if (entryName.endsWith(u'/') || entryName.endsWith(u'\\'))
        return QString();
    const qsizetype cut = std::max(entryName.lastIndexOf(u'/'), entryName.lastIndexOf(u'\\'));
    return entryName.mid(cut + 1);
}

// The first control character of `name`, or nothing.
std::optional<QChar> controlCharacter(const QString& name)
{
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return c;
    }
    return std::nullopt;
}

// The base name of an entry, or an empty text when it must not be written.
QString safeBaseName(const QString& entryName)
{
    const QString base = baseName(entryName);
    if (base.isEmpty() || base == u"." || base == u".." || controlCharacter(base))
        return QString();
    return base;
}

// Folders, links, devices and pipes are passed over; only a plain file is written.
bool isPlainFile(zip_t* archive, zip_uint64_t index)
{
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0)
        return false;
    if (system != ZIP_OPSYS_UNIX)
        return true; // DOS attributes know no links or devices
    const mode_t type = mode_t(attributes >> 16) & S_IFMT;
    return type == 0 || type == S_IFREG;
}

bool isOutOfSpace(int error)
{
    return error == ENOSPC || error == EDQUOT;
}

struct Entry
{
    zip_uint64_t index;
    QString name;
    zip_uint64_t size;
};

enum class Existing { Keep, Replace };

// Where an entry goes: a new file, opened so that it never follows a link or replaces anything; with
// `replace`, a temporary file beside it that is renamed over the old one when complete.
struct Target
{
    int fd = -1;
    QByteArray path;      // the final name
    QByteArray writePath; // where the content is written
};

bool openTarget(const QString& folder, const QString& name, bool replace, Target& target, int& error)
{
    target.path = native(files::joinPath(folder, name));
    if (!replace) {
        target.writePath = target.path;
        target.fd = ::open(target.path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    } else {
        QByteArray pattern = native(files::joinPath(folder, QStringLiteral(".unzip-XXXXXX")));
        target.fd = ::mkstemp(pattern.data());
        target.writePath = pattern;
    }
    error = errno;
    return target.fd >= 0;
}

int extractEntry(zip_t* archive, const Entry& entry, const Target& target, zip_uint64_t& written,
                 const std::function<void(zip_uint64_t)>& advanced, bool& outOfSpace)
{
    zip_file_t* file = zip_fopen_index(archive, entry.index, 0);
    if (!file)
        return codeOf(zip_error_code_zip(zip_get_error(archive)));
    std::vector<char> buffer(1 << 16);
    int code = ZipCode::Ok;
    for (;;) {
        const zip_int64_t got = zip_fread(file, buffer.data(), buffer.size());
        if (got < 0) {
            code = codeOf(zip_error_code_zip(zip_file_get_error(file)));
            break;
        }
        if (got == 0)
            break;
        written += zip_uint64_t(got);
        if (written > entry.size) { // more than the entry claims: not to be trusted against the space check
            code = ZipCode::NotAnArchive;
            break;
        }
        for (zip_int64_t done = 0; done < got;) {
            const ssize_t put = ::write(target.fd, buffer.data() + done, size_t(got - done));
            if (put < 0) {
                if (errno == EINTR)
                    continue;
                outOfSpace = isOutOfSpace(errno);
                code = ZipCode::WriteError;
                break;
            }
            done += put;
        }
        if (code != ZipCode::Ok)
            break;
        advanced(zip_uint64_t(got));
    }
    zip_fclose(file);
    return code;
}

// The first ZipEntryStartSize bytes of an entry, or all of a shorter one.
int readEntryStart(zip_t* archive, const Entry& entry, QByteArray& start)
{
    zip_file_t* file = zip_fopen_index(archive, entry.index, 0);
    if (!file)
        return codeOf(zip_error_code_zip(zip_get_error(archive)));
    start.resize(qsizetype(std::min<zip_uint64_t>(entry.size, ZipEntryStartSize)));
    const zip_int64_t got = zip_fread(file, start.data(), zip_uint64_t(start.size()));
    const int code = got < 0 ? codeOf(zip_error_code_zip(zip_file_get_error(file))) : ZipCode::Ok;
    zip_fclose(file);
    start.truncate(std::max<zip_int64_t>(got, 0));
    return code;
}

} // namespace

QString unzipErrorText(int code)
{
    QString text = QStringLiteral("Error : %1. Couldn't extract file.").arg(code);
    if (code == ZipCode::Encrypted)
        text += QStringLiteral(" The archive's entry is encrypted, and encrypted entries are not supported.");
    return text;
}

UnzipResult RunUnzip(const QString& archivePath, const QString& folder, bool prompt, const ZipProgress& progress,
                     const QString& firstMatching, const ZipEntryCheck& accepts)
{
    UnzipResult result;
    int error = 0;
    Archive archive(zip_open(native(archivePath).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error));
    if (!archive) {
        result.code = codeOf(error);
        return result;
    }

    // First the plan, so that an encrypted or oversized archive is refused before anything is written.
    std::vector<Entry> plan;
    QSet<QString> planned;
    zip_uint64_t total = 0;
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive.get(), zip_uint64_t(i), ZIP_FL_ENC_GUESS, &stat) != 0 ||
            !(stat.valid & ZIP_STAT_NAME) || !(stat.valid & ZIP_STAT_SIZE)) {
            result.code = ZipCode::NotAnArchive;
            return result;
        }
        const QString entryName = QString::fromUtf8(stat.name);
        const QString name = safeBaseName(entryName);
        const QString base = baseName(entryName);
        const std::optional<QChar> control = controlCharacter(base);
        if (control && (firstMatching.isEmpty() || files::matchesWildcard(base, firstMatching)))
            result.passedOver.push_back(
                {base,
                 QStringLiteral("its name holds the control character %1").arg(files::shownName(QString(*control)))});
        if (name.isEmpty() || planned.contains(name) || !isPlainFile(archive.get(), zip_uint64_t(i)) ||
            (!firstMatching.isEmpty() && !files::matchesWildcard(name, firstMatching)))
            continue;
        if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE) {
            result.code = ZipCode::Encrypted;
            return result;
        }
        if ((stat.valid & ZIP_STAT_COMP_METHOD) && !zip_compression_method_supported(stat.comp_method, 0)) {
            result.code = ZipCode::Unsupported;
            return result;
        }
        const Entry entry{zip_uint64_t(i), name, stat.size};
        if (accepts) {
            QByteArray start;
            if (const int code = readEntryStart(archive.get(), entry, start); code != ZipCode::Ok) {
                result.code = code;
                return result;
            }
            if (!accepts(start, entry.size)) {
                if (!firstMatching.isEmpty())
                    break;
                continue;
            }
        }
        planned.insert(name);
        plan.push_back(entry);
        total += stat.size;
        if (!firstMatching.isEmpty())
            break;
    }
    if (!files::leavesFreeSpace(folder, total)) {
        result.code = ZipCode::WriteError;
        result.outOfSpace = true;
        return result;
    }

    zip_uint64_t done = 0;
    const auto advanced = [&](zip_uint64_t bytes) {
        done += bytes;
        if (progress && total > 0)
            progress(double(done) / double(total));
    };
    bool replaceNone = false;
    for (const Entry& entry : plan) {
        Target target;
        int openError = 0;
        if (!openTarget(folder, entry.name, false, target, openError)) {
            if (openError != EEXIST) {
                result.code = ZipCode::WriteError;
                result.outOfSpace = isOutOfSpace(openError);
                return result;
            }
            if (!prompt || replaceNone) {
                advanced(entry.size);
                continue;
            }
            const int answer =
                Ui::current().msgBox(QStringLiteral("Overwrite ") + files::shownName(entry.name) + QStringLiteral("?"),
                                     Ui::YesNoCancel + Ui::Question, QStringLiteral("UnZip - File already exists"));
            if (answer != Ui::Yes) {
                replaceNone = answer == Ui::Cancel;
                advanced(entry.size);
                continue;
            }
            if (!openTarget(folder, entry.name, true, target, openError)) {
                result.code = ZipCode::WriteError;
                return result;
            }
        }
        zip_uint64_t written = 0;
        int code = extractEntry(archive.get(), entry, target, written, advanced, result.outOfSpace);
        if (::close(target.fd) != 0 && code == ZipCode::Ok) {
            result.outOfSpace = isOutOfSpace(errno);
            code = ZipCode::WriteError;
        }
        if (code == ZipCode::Ok && target.writePath != target.path &&
            ::rename(target.writePath.constData(), target.path.constData()) != 0)
            code = ZipCode::WriteError;
        if (code != ZipCode::Ok) {
            ::unlink(target.writePath.constData());
            result.code = code;
            return result;
        }
        advanced(entry.size - written);
        result.extracted << entry.name;
    }
    return result;
}
