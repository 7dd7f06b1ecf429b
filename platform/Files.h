#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

// File access for folders shared with the Windows collectors, whose names match without regard to case.
namespace files {

struct FileEntry
{
    QString name;       // as it stands in the folder
    QDateTime modified; // local time, whole seconds
    qint64 size = 0;
};

// One listing of a folder's files (everything but folders, so that a FIFO or device among them can be
// named when it is refused), sorted without regard to case, then by bytes. Names that
// differ only in case stand for one file: the most recently modified one is kept.
class FolderIndex
{
public:
    explicit FolderIndex(const QString& dir);

    const QString& dir() const { return m_dir; }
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
    QString pathOf(const FileEntry& entry) const;

private:
    QString m_dir;
    bool m_exists = false;
    QString m_listError;
    std::vector<FileEntry> m_entries;
    QHash<QString, qsizetype> m_byLowerName;
};

// Sort order of every listing: case-insensitive, then byte order.
bool listingLess(const QString& a, const QString& b);

QString joinPath(const QString& dir, const QString& name);
QDateTime modificationTime(const QString& path);
qint64 fileLength(const QString& path); // 0 when it cannot be read or is no regular file

// Reads a whole regular file of at most `maxSize` bytes into `bytes`. The open never blocks (a FIFO
// or device is refused by the type of the file opened, not of the name listed) and the buffer is
// the file's size. On failure `bytes` is empty and `error` says why, in a few words.
bool readRegularFile(const QString& path, qint64 maxSize, QByteArray& bytes, QString* error = nullptr);

// The existing path of `name` in `dir` matched without regard to case, or an empty text.
QString findInFolder(const QString& dir, const QString& name);

// Whether a name from outside (a computer name) may become part of a file name: no path separator,
// colon, wildcard or control character, not empty, "." or "..".
bool isSafeFileStem(const QString& name);

// Writes through a temporary file in the same folder and a rename, so the old content stays until
// the new one is complete. `mode` is applied to the new file when not 0 (such as 0600).
bool writeAtomically(const QString& path, const QByteArray& content, QString* error = nullptr, int mode = 0);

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

// Every name in `dir` that equals `name` without regard to case (Linux may hold "PC1.org" and "PC1.ORG").
QStringList caseVariants(const QString& dir, const QString& name);

// Copies `source` over `target` through a temporary file in the target's folder and a rename, so the
// old target stays whole until the copy is complete. `mode` is applied to the new file when not 0.
bool replaceWithCopy(const QString& source, const QString& target, QString* error = nullptr, int mode = 0);

// As replaceWithCopy into `dir` under `name`, then removes every other letter-case variant of `name`,
// so one file remains under the new spelling.
bool replaceCaseVariantsWithCopy(const QString& source, const QString& dir, const QString& name,
                                 QString* error = nullptr);

} // namespace files
