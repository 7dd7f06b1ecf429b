#pragma once

#include <QString>
#include <vector>

// A settings file in the Windows INI layout, as the Windows programs that share it read and write
// it: lines end with CR LF (or LF or CR alone, as an editor left them; lines added end the same way),
// text is Windows-1252, section and key names match without regard to case. Changing a value rewrites
// only that key's line; every other line stays byte for byte.
class Profile
{
public:
    // Reads `path` as a regular file of at most 1 MB, never through a link and never waiting on a FIFO
    // or device; a missing file reads as empty, and so does one that is passed over.
    explicit Profile(const QString& path);

    const QString& path() const { return m_path; }
    // Whether the file was there and read.
    bool existed() const { return m_existed; }
    // Why a file that stands at the path was passed over, or an empty text when it was read or is
    // missing.
    const QString& readError() const { return m_readError; }

    // The value of `key` in `section` with the blanks around it removed and one pair of matching
    // enclosing quotes taken off, at most 511 characters; `defaultValue` when there is none.
    QString value(const QString& section, const QString& key, const QString& defaultValue = QString()) const;

    // Replaces the value of the key's line, or adds the key at the end of its section, or adds the
    // section at the end of the file. Line breaks in `text` become blanks (they would start new lines).
    void setValue(const QString& section, const QString& key, const QString& text);

    // Writes the file through a temporary file and a rename. A file that was passed over is never
    // written over (its content would be lost). False with `error` set on failure.
    bool save(QString* error = nullptr) const;

    // The whole text as it would be written.
    QByteArray content() const;

private:
    struct Line
    {
        QString text;
        QString end; // the line's own break ("\r\n", "\n", "\r" or none for the last line)
    };

    // Index of the line of section `section`'s header, or -1.
    int findSection(const QString& section) const;
    // Index of the line of `key` in the section whose header is at `header`, or -1.
    int findKey(int header, const QString& key) const;
    // Index one past the last line that belongs to the section whose header is at `header`.
    int sectionEnd(int header) const;

    QString m_path;
    bool m_existed = false;
    QString m_readError;
    std::vector<Line> m_lines;
    QString m_lineEnd = QStringLiteral("\r\n"); // of the lines added
};
