#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <QVarLengthArray>

// The names of files in folders shared with the Windows collectors, whose names match without regard
// to case.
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

// `name` in lower case, its bytes that are not UTF-8 kept as they are.
QString lowerCaseName(const QString& name);

// Whether every character of `name` is ASCII, as most names are; they are folded without Qt's case
// mapping.
bool isAsciiName(QStringView name);
// An ASCII letter in lower case; any other byte as it is.
char foldedAscii(char c);

// `name` as the system takes it, NUL-terminated in `room`: an ASCII name without an allocation.
void nativeName(const QString& name, QVarLengthArray<char, 256>& room);

// Sort order of every listing: case-insensitive, then byte order.
bool listingLess(const QString& a, const QString& b);

QString joinPath(const QString& dir, const QString& name);

// Whether `name` matches a Windows wildcard ("*" any run, "?" one character) without regard to case.
bool matchesWildcard(const QString& name, const QString& pattern);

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

// The system's reason for the error number `error`, as a notice shows it.
QString systemError(int error);

} // namespace files
