#pragma once

#include "HashSlots.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

// File access for folders shared with the Windows collectors, whose names match without regard to case.
namespace files {

// A Linux name is any bytes but "/" and NUL, and not every one is UTF-8. A name decodes to a QString
// in which each byte that is not part of valid UTF-8 stands as a lone low surrogate (U+DC80 plus the
// byte), and encodes back to the same bytes, so a name listed here opens, is replaced, removed and
// archived as it stands. Every path handed to the system goes through encodeName.
QString decodeName(QByteArrayView bytes);
QByteArray encodeName(const QString& name);

// A name (or path) as a notice shows it: always one line, whatever it holds. Control characters are
// written as C escapes ("\n", "\r", "\t", "\x1b"), the line and paragraph separators as "\u2028"
// and "\u2029", and bytes that are not UTF-8 as "\xe9". Every notice that names a file uses it.
QString shownName(const QString& name);

// `name` in upper case, its bytes that are not UTF-8 kept as they are.
QString upperCaseName(const QString& name);

struct FileEntry
{
    QString name;               // as it stands in the folder (decodeName of its bytes)
    qint64 modified = -1;       // seconds since the epoch, read only where spellings differ; else -1
    QStringList otherSpellings; // older files whose names differ from `name` only in case
};

// One listing of a folder's files (everything but folders, so that a FIFO or device among them can be
// named when it is refused), sorted without regard to case, then by bytes. Names that
// differ only in case stand for one file: the most recently modified one is kept, and the others
// are its other spellings. Every command that reads, replaces or removes files of the import folder
// lists it with this.
class FolderIndex
{
public:
    // A file is looked up only where the folder does not tell its type, or where names differ only in
    // case: whoever reads a file takes its time and size from the file it opened, so the folder's
    // thousands of files are not looked up twice.
    explicit FolderIndex(const QString& dir);
    ~FolderIndex();
    FolderIndex(const FolderIndex&) = delete;
    FolderIndex& operator=(const FolderIndex&) = delete;

    const QString& dir() const { return m_dir; }
    // The folder as it was listed, open while the index lives; -1 when it was not listed. Its files
    // are opened relative to it (RegularFile), so that they are those of the folder listed.
    int fd() const { return m_fd; }
    // Whether the folder was listed; a missing folder is not, and neither is one that cannot be read.
    bool exists() const { return m_exists; }
    // Why a folder that is there could not be listed (not a folder, no access, I/O error); empty
    // when it was listed or is missing.
    const QString& listError() const { return m_listError; }
    const std::vector<FileEntry>& entries() const { return m_entries; }
    // The entry whose name equals `name` without regard to case, or nullptr.
    const FileEntry* find(const QString& name) const;
    // Entries whose name ends with `suffix` (such as ".org") without regard to case.
    std::vector<const FileEntry*> withSuffix(const QString& suffix) const;
    // Every name of the folder that equals `name` without regard to case (Linux may hold "PC1.org"
    // beside "PC1.ORG"), sorted.
    QStringList variants(const QString& name) const;
    // Every name of the folder, in every spelling, that matches a Windows wildcard such as "*.ORG", sorted.
    QStringList matching(const QString& pattern) const;
    QString pathOf(const FileEntry& entry) const;
    QString pathOf(const QString& name) const;

private:
    void closeFolder();

    QString m_dir;
    int m_fd = -1;
    bool m_exists = false;
    QString m_listError;
    std::vector<FileEntry> m_entries;
    HashSlots m_byLowerName; // the entries by their names in lower case
};

// Sort order of every listing: case-insensitive, then byte order.
bool listingLess(const QString& a, const QString& b);

QString joinPath(const QString& dir, const QString& name);

// Opens a regular file for reading. A symbolic link is not followed, and the open never waits (a FIFO
// or device is refused by the type of the file opened, not of the name listed), so nothing another
// user put into a shared folder can make a command read a file elsewhere or hang. Returns the
// descriptor to close, and in `status` what the opened file's own status says of it, or -1 with
// `error` saying why in a few words.
struct FileStatus
{
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modified = 0; // nanoseconds since the epoch
    qint64 changed = 0;  // of the status (a write, a rename, new rights), nanoseconds since the epoch

    // The time the file was last modified, in whole seconds since the epoch.
    qint64 modifiedSeconds() const;
    // Two statuses that agree in all of these are of one version of the file.
    bool operator==(const FileStatus&) const = default;
};
int openRegularFile(const QString& path, QString* error = nullptr, FileStatus* status = nullptr);
// The folder that a path is taken relative to (AT_FDCWD): a `folder` of the functions below that
// take one, for which `name` is a path.
inline constexpr int WorkingFolder = -100;
// The same for the file `name` of the folder open as `folder` (FolderIndex::fd()): opened without a
// walk along the folder's path, in the folder listed.
int openRegularFile(int folder, const QString& name, QString* error = nullptr, FileStatus* status = nullptr);

// Reads a whole regular file of at most `maxSize` bytes into `bytes`, opened by openRegularFile; the
// buffer is the file's size. On failure `bytes` is empty and `error` says why, in a few words.
bool readRegularFile(const QString& path, qint64 maxSize, QByteArray& bytes, QString* error = nullptr);

// What a file read while another rewrote it in place is passed over for.
inline constexpr char ChangedWhileRead[] = "changed while it was read";

// A file changed less than this before now may still be in its writer's hands: a further write within
// the file system's time granularity would leave its times as they are.
inline constexpr qint64 DefaultSettleTime = 2'000'000'000; // nanoseconds
// When the file of `status` may be taken as at rest, in nanoseconds since the epoch by the system's
// clock; 0 when it is now. The judge is its change time, which the kernel or the file server sets at
// every change (the modification time is the writer's to set, from any machine's clock): a file
// changed within the settle time is at rest once the settle time has passed since, if it stays as it
// is till then. A change time ahead of the console's clock is another clock's: such a file is watched
// for the settle time from now.
qint64 restsAt(const FileStatus& status);
// Waits until `time` (as restsAt gives it); the windows repaint meanwhile, and take no input.
void waitUntil(qint64 time);
// Sets the settle time; tests whose files are at rest the moment they are written set 0.
void setSettleTime(qint64 nanoseconds);
// What a file that changed again while it was waited for is passed over for; the next run takes it.
inline constexpr char StillBeingWritten[] = "still being written (changed moments ago)";

// Whether anything stands at `path`: a file of any kind, a folder, or a link, dangling or not.
bool exists(const QString& path);

// A regular file of at most a given size, opened by openRegularFile and read from its start in as
// many steps as the reader needs: a reader that finds what it wants near the start stops there. What
// is read comes from one version of the file: when its status after the last byte differs from its
// status as opened, or it ends early, the read fails with ChangedWhileRead.
class RegularFile
{
public:
    RegularFile(const QString& path, qint64 maxSize);
    // The file `name` of the folder open as `folder`, as openRegularFile takes them.
    RegularFile(int folder, const QString& name, qint64 maxSize);
    ~RegularFile();
    RegularFile(RegularFile&& other) noexcept;
    RegularFile& operator=(RegularFile&& other) noexcept;

    // Waits, before the first byte is read, until a file changed moments ago is at rest (restsAt),
    // and fails with StillBeingWritten when it changed again meanwhile. Readers of files that others
    // write (a collector's) call it.
    bool waitUntilAtRest();
    // Why the file cannot be read, in a few words; empty while it can.
    const QString& error() const { return m_error; }
    // The file's status as it was opened.
    const FileStatus& status() const { return m_status; }
    // Whether everything up to the size it had when it was opened has been read.
    bool atEnd() const { return m_fd < 0 || m_done == m_status.size; }
    // Appends the next `bytes` of the file, or all the rest when `bytes` is negative, to `buffer`.
    // On failure, false with error() saying why.
    bool read(QByteArray& buffer, qint64 bytes = -1);

private:
    bool fail(const QString& why);
    // The same for a read, which leaves `buffer` empty.
    bool failRead(const QString& why, QByteArray& buffer);

    int m_fd = -1;
    FileStatus m_status;
    qint64 m_done = 0;
    QString m_error;
};

// The existing path of `name` in `dir` matched without regard to case, or an empty text. Whatever
// stands there counts (a link, a FIFO), so that reading it can say why it was passed over.
QString findInFolder(const QString& dir, const QString& name);

// Makes the folder `path` and every missing folder above it; each folder made here is its owner's
// only (0700), and one that already exists keeps its rights. False with `error` saying
// why: the level of the path that is no folder, or the level that cannot be made and the reason.
bool makeFolder(const QString& path, QString* error = nullptr);
// The same for a folder that must stay private (the data folder, beside whose databases a journal
// from anyone else would be played in): one that exists and that others may enter is made its
// owner's only. False with `error` saying why when it is not the user's to change.
bool makePrivateFolder(const QString& path, QString* error = nullptr);

// Whether a name from outside (a computer name) may become part of a file name: no path separator,
// colon, wildcard or control character, not empty, "." or "..", and short enough that the name with
// a suffix of four (".PNF", ".ORG") is still a file name.
enum class StemProblem {
    None,
    Empty,
    TooLong,  // a file made from it would pass the file system's limit of 255 bytes
    Unusable, // a path separator, colon, wildcard or control character, "." or ".."
};
StemProblem fileStemProblem(const QString& name);
inline bool isSafeFileStem(const QString& name)
{
    return fileStemProblem(name) == StemProblem::None;
}

// Replaces the file at `path` by one written aside in the same folder, under a short name of its own
// (".vand-" and six random characters, so that a name near the file system's limit can still be
// replaced), and renamed over it once complete, so the old content stays until then. A symbolic link at `path` is
// replaced, never written through. The new file gets `mode` when not 0 (such as 0600); else it keeps the permissions of
// the regular file it replaces, and a new one gets what the umask leaves of 0666. On failure nothing changed and
// `error` names the file and the system's reason.
bool writeAtomically(const QString& path, const QByteArray& content, QString* error = nullptr, int mode = 0);
// The same for content that `fill` writes to the device it is given (a large export, a PDF), which
// buffers small writes; `fill` returns false when it could not write everything. On failure `error`
// gives only the reason.
bool writeAtomically(const QString& path, const std::function<bool(QIODevice& out)>& fill, QString* error = nullptr,
                     int mode = 0);

// What a large write (a restored database) leaves free in its file system at the least: a full disk
// would stop the console's own writes (the database, its journal, the settings).
constexpr quint64 FreeSpaceMargin = 64 * 1024 * 1024;

// Whether `bytes` more in the file system of `folder` leave FreeSpaceMargin free; false when the
// folder cannot be asked.
bool leavesFreeSpace(const QString& folder, quint64 bytes);

} // namespace files

// ---- Replacing files of the import folder and matching its names -------------------------------

namespace files {

// Whether `name` matches a Windows wildcard ("*" any run, "?" one character) without regard to case.
bool matchesWildcard(const QString& name, const QString& pattern);

// Copies the regular file `source` (opened by openRegularFile) over `target` as writeAtomically
// writes; a source whose status after its last byte differs from its status as opened fails with
// ChangedWhileRead. On failure `error` names the file that failed, source or target, and why.
bool replaceWithCopy(const QString& source, const QString& target, QString* error = nullptr, int mode = 0);

// Puts the complete file `source` of the console's own (a restored database) in the place of
// `target` by renaming it, so the old content stays until then; its content reaches the disk first
// when it replaces a file. Across file systems it is copied as replaceWithCopy copies it. `mode` as
// writeAtomically takes it. On failure nothing changed at `target` and `error` names the file and why.
bool replaceWithFile(const QString& source, const QString& target, QString* error = nullptr, int mode = 0);
// Whether a rename can move `file` into `folder`: both lie in one file system.
bool sameFileSystem(const QString& file, const QString& folder);

// As replaceWithCopy into the folder of `index` under `name`, then removes every other letter-case
// spelling of `name` that the listing holds, so one file remains under the new spelling. One listing
// serves a whole run over the folder. `source` is a collector's: it is copied once it is at rest
// (RegularFile::waitUntilAtRest), as the import reads it.
bool replaceCaseVariantsWithCopy(const QString& source, const FolderIndex& index, const QString& name,
                                 QString* error = nullptr);

// Removes the file at `path`; a symbolic link is removed itself, never what it points to. True when
// nothing is there afterwards, also when nothing was.
bool removeFile(const QString& path);

} // namespace files
