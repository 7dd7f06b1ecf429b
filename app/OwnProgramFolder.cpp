#include "OwnProgramFolder.h"

#include "AppPaths.h"
#include "FileNames.h"
#include "FileReplace.h"
#include "FolderIndex.h"
#include "RegularFile.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString fillPrefix = QStringLiteral(".program-");

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// The copies reach the disk before the folder takes its name: a crash must not leave a folder of
// empty files that the user would keep as their own. One call for the thousands of files an INF
// folder may hold.
bool syncFileSystem(const QString& folder, QString* error)
{
    const int fd = ::open(files::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool synced = fd >= 0 && ::syncfs(fd) == 0;
    const int why = errno;
    if (fd >= 0)
        ::close(fd);
    if (!synced && error)
        *error = QStringLiteral("%1: %2").arg(files::shownName(folder), systemError(why));
    return synced;
}

// The copy keeps the modification time of what ships: the import stamps each computer with its file's
// time.
bool keepModified(const QString& source, const QString& target, QString* error)
{
    struct stat info
    {
    };
    if (::stat(files::encodeName(source).constData(), &info) == 0) {
        const timespec times[2] = {{0, UTIME_OMIT}, info.st_mtim};
        if (::utimensat(AT_FDCWD, files::encodeName(target).constData(), times, AT_SYMLINK_NOFOLLOW) == 0)
            return true;
    }
    if (error)
        *error = QStringLiteral("%1: %2").arg(files::shownName(target), systemError(errno));
    return false;
}

// Copies the files of `from` that match one of `patterns` (every file when there are none) into the
// folder `to`. What ships is the installer's: a file reached through a link there is the file.
bool copyFiles(const QString& from, const QString& to, const QStringList& patterns, QString* error)
{
    const files::FolderIndex index(from);
    if (!index.listError().isEmpty()) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(files::shownName(from), index.listError());
        return false;
    }
    for (const files::FileEntry& entry : index.entries()) {
        const bool wanted = patterns.isEmpty() || std::any_of(patterns.begin(), patterns.end(), [&](const QString& p) {
                                return files::matchesWildcard(entry.name, p);
                            });
        if (!wanted)
            continue;
        const QString source = QFileInfo(index.pathOf(entry)).canonicalFilePath();
        if (source.isEmpty()) {
            if (error)
                *error = QStringLiteral("%1: a link to nothing").arg(files::shownName(entry.name));
            return false;
        }
        const QString target = files::joinPath(to, entry.name);
        if (!files::replaceWithCopy(source, target, error, 0600) || !keepModified(source, target, error))
            return false;
    }
    return true;
}

void removeLeftovers(const QString& parent)
{
    const QFileInfoList entries =
        QDir(parent).entryInfoList({fillPrefix + QStringLiteral("??????")}, QDir::Dirs | QDir::Hidden);
    for (const QFileInfo& entry : entries) {
        if (!entry.isSymLink())
            QDir(entry.filePath()).removeRecursively();
    }
}

} // namespace

bool OwnProgramFolder::fill(const QString& installed, const QString& own, QString* error)
{
    const QString templatePath = paths::templateDatabase(installed);
    if (files::exists(own) || !QFileInfo(templatePath).isFile())
        return true;
    const QString parent = QFileInfo(own).absolutePath();
    removeLeftovers(parent);
    QTemporaryDir aside(files::joinPath(parent, fillPrefix + QStringLiteral("XXXXXX")));
    if (!aside.isValid()) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(files::shownName(parent), aside.errorString());
        return false;
    }
    const QString infAside = paths::infFolder(aside.path());
    const QString inf = paths::infFolder(installed);
    const bool filled =
        copyFiles(installed, aside.path(),
                  {QFileInfo(templatePath).fileName(), QStringLiteral("*.RPT"), QStringLiteral("*.RNI")}, error) &&
        (!QFileInfo(inf).isDir() || (files::makeFolder(infAside, error) && copyFiles(inf, infAside, {}, error))) &&
        syncFileSystem(aside.path(), error);
    if (!filled)
        return false;
    if (::rename(files::encodeName(aside.path()).constData(), files::encodeName(own).constData()) != 0) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(files::shownName(own), systemError(errno));
        return false;
    }
    aside.setAutoRemove(false);
    syncFileSystem(parent, nullptr);
    return true;
}
