#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

// ZIP archives over libzip: the console's database backups and its archives of original
// configurations. Both operations stream their files, so memory stays flat however large they are.

// Called while an archive is written or read, with the share of the work done (0 to 1).
using ZipProgress = std::function<void(double done)>;

// The files one archive takes: one path taken literally (a "[" or "*" in a Linux name is just a
// character), or the files of one folder whose names match a wildcard without regard to case.
class ZipFileSpec
{
public:
    static ZipFileSpec literal(const QString& path);
    static ZipFileSpec wildcard(const QString& dir, const QString& pattern);

    // The matching files, in listing order.
    QStringList files() const;
    // A literal path is the user's own choice and may reach its file through a link; a folder's
    // files are taken only as they stand in it.
    bool followsLinks() const { return !m_isWildcard; }

private:
    QString m_path; // the literal path, or the folder
    QString m_pattern;
    bool m_isWildcard = false;
};

// Result codes of an extraction, after the unzip tool's exit codes so "Error : n" keeps a meaning.
namespace ZipCode {
constexpr int Ok = 0;
constexpr int ReadError = 2;    // damaged data, failed checksum
constexpr int NotAnArchive = 3; // not a ZIP archive, or inconsistent
constexpr int OutOfMemory = 5;
constexpr int CannotOpen = 9;  // missing or unreadable archive
constexpr int WriteError = 50; // a file could not be written, or the disk is too full
constexpr int Truncated = 51;
constexpr int Unsupported = 81; // compression method
constexpr int Encrypted = 82;
} // namespace ZipCode

// Writes every file of `spec` under its base name, deflated, into `archivePath`; each is opened only as
// a regular file reached without a link, and anything else among them is passed over. The archive is
// written aside and renamed into place when complete: nothing stands under that name until then (a
// file already there stays as it was), and a failure leaves no partial archive. A new archive is
// private to its owner (it holds inventory data); a replaced one keeps the rights it had.
// False when no file matches or anything fails.
bool ZipFiles(const ZipFileSpec& spec, const QString& archivePath, const ZipProgress& progress = {});

// The message of a failed extraction, "Error : n. Couldn't extract file.", with the reason where the
// number alone does not tell it.
QString unzipErrorText(int code);

// Whether an entry may be written, told from its first bytes (ZipEntryStartSize, or all of a shorter
// entry) and the size the archive gives it, which extraction never writes past.
using ZipEntryCheck = std::function<bool(QByteArrayView start, quint64 size)>;
constexpr qsizetype ZipEntryStartSize = 512;

// An entry that could not be written under its name, and why.
struct ZipPassedOver
{
    QString name; // its base name
    QString reason;
};

struct UnzipResult
{
    int code = ZipCode::Ok;
    bool outOfSpace = false; // a WriteError for want of free space
    QStringList extracted;   // the names written, in archive order
    // Entries (that match `firstMatching`, when given) passed over for a control character in their name.
    std::vector<ZipPassedOver> passedOver;
};

// Extracts the entries of `archivePath` directly into `folder` under their base names (after the last
// "/" or "\"): every entry, or with `firstMatching` (a wildcard, without regard to case) only the first
// whose base name matches it, the others neither read nor written. Entries that are folders, links or
// devices, or whose name is empty, "." or "..", or holds a control character, are passed over; an
// existing file is kept (with `prompt`, the person is asked), the first of two entries of one name
// wins; an entry that `accepts` refuses is passed over, its space not counted (with `firstMatching`, it
// is still the first that matches). Nothing is ever written outside `folder`. Refused before writing
// anything when the entries would leave less than files::FreeSpaceMargin free; an encrypted entry
// fails. A file left half written by a failure is removed.
UnzipResult RunUnzip(const QString& archivePath, const QString& folder, bool prompt, const ZipProgress& progress = {},
                     const QString& firstMatching = {}, const ZipEntryCheck& accepts = {});
