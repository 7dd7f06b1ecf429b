#pragma once

#include <QByteArray>
#include <QString>

// Reading files that others may place or write while they are read (the import folder's, the
// settings files): regular files only, opened without following links or waiting, from one version.
namespace files {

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

} // namespace files
