#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <functional>

namespace files {

class FolderIndex;

// Makes the folder `path` and every missing folder above it; each folder made here is its owner's
// only (0700), and one that already exists keeps its rights. False with `error` saying
// why: the level of the path that is no folder, or the level that cannot be made and the reason.
bool makeFolder(const QString& path, QString* error = nullptr);
// The same for a folder that must stay private (the data folder, beside whose databases a journal
// from anyone else would be played in): one that exists and that others may enter is made its
// owner's only. False with `error` saying why when it is not the user's to change.
bool makePrivateFolder(const QString& path, QString* error = nullptr);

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
