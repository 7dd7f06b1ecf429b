/*
 * Keeps a settings file as a vector of lines, each holding its own break, so content() joins
 * unchanged lines back exactly as they were read. The constructor decodes Windows-1252 and splits
 * the text into lines. findSection, sectionEnd and findKey scan those lines from the start, and
 * value and setValue build on them. save refuses to write when the read failed.
 */
#include "Profile.h"

#include "FileNames.h"
#include "FileReplace.h"
#include "RegularFile.h"
#include "Text.h"

#include <QFileInfo>
#include <optional>

namespace {
// Both stored values and defaults are cut to this length when they are returned.
constexpr qsizetype MaxValueLength = 511;
// The collectors' settings take some hundred bytes; a larger file is no settings file of theirs.
constexpr qint64 MaxFileSize = 1024 * 1024;
const QString crlf = QStringLiteral("\r\n");

// Only space and tab count as blanks; other whitespace stays part of names and values.
bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

QStringView trimBlanks(QStringView text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isBlank(text[start]))
        ++start;
    while (end > start && isBlank(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

// The section name of a header line "[name]", or nothing.
std::optional<QStringView> headerName(const QString& line)
{
    // "  [ Main ] ;x" gives "Main": blanks inside the brackets are trimmed, and text after ']' is
    // ignored.
    const QStringView trimmed = trimBlanks(line);
    if (!trimmed.startsWith(QLatin1Char('[')))
        return std::nullopt;
    const qsizetype close = trimmed.indexOf(QLatin1Char(']'));
    if (close < 0)
        return std::nullopt;
    return trimBlanks(trimmed.mid(1, close - 1));
}

// The key name of a "key=value" line, or nothing for comments and other lines.
std::optional<QStringView> keyName(const QString& line)
{
    // The first '=' splits the line, so a value may itself contain '='.
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    if (equals < 0)
        return std::nullopt;
    const QStringView name = trimBlanks(QStringView(line).left(equals));
    // A line such as ";key=1" is a comment and not a key.
    if (name.startsWith(QLatin1Char(';')))
        return std::nullopt;
    return name;
}

bool sameName(QStringView a, const QString& b)
{
    // The name being looked for is trimmed too, so " Key " matches "key".
    return a.compare(trimBlanks(b), Qt::CaseInsensitive) == 0;
}
} // namespace

Profile::Profile(const QString& path) : m_path(path)
{
    QByteArray bytes;
    QString why;
    // A missing file leaves readError empty and reads as empty; a file that is there but was
    // passed over keeps its reason.
    if (!files::readRegularFile(path, MaxFileSize, bytes, &why)) {
        if (files::exists(path))
            m_readError = why;
        return;
    }
    m_existed = true;
    // Lines end with CR LF, LF or CR alone; lines added later end as the file's first line does.
    const QString all = text::fromCp1252(bytes);
    qsizetype start = 0;
    while (start < all.size()) {
        qsizetype end = start;
        while (end < all.size() && all[end] != QLatin1Char('\n') && all[end] != QLatin1Char('\r'))
            ++end;
        if (end == all.size()) {
            m_lines.push_back({all.mid(start), QString()});
            break;
        }
        // "a\r\nb" takes a two-character break. "a\n\rb" takes "\n", then an empty line ending in
        // "\r", so no byte is lost.
        const qsizetype breakSize = all.mid(end, 2) == crlf ? 2 : 1;
        m_lines.push_back({all.mid(start, end - start), all.mid(end, breakSize)});
        start = end + breakSize;
    }
    // A file of one line with no break keeps the default CR LF for the lines added.
    if (!m_lines.empty() && !m_lines.front().end.isEmpty())
        m_lineEnd = m_lines.front().end;
}

int Profile::findSection(const QString& section) const
{
    // When a section appears more than once, the first header wins.
    for (size_t i = 0; i < m_lines.size(); ++i) {
        const auto name = headerName(m_lines[i].text);
        if (name && sameName(*name, section))
            return static_cast<int>(i);
    }
    return -1;
}

int Profile::sectionEnd(int header) const
{
    size_t i = static_cast<size_t>(header) + 1;
    // A section runs up to the next header line or to the end of the file.
    while (i < m_lines.size() && !headerName(m_lines[i].text))
        ++i;
    return static_cast<int>(i);
}

int Profile::findKey(int header, const QString& key) const
{
    const int end = sectionEnd(header);
    // Only the first line with the key counts; later duplicates are neither read nor changed.
    for (int i = header + 1; i < end; ++i) {
        const auto name = keyName(m_lines[static_cast<size_t>(i)].text);
        if (name && sameName(*name, key))
            return i;
    }
    return -1;
}

QString Profile::value(const QString& section, const QString& key, const QString& defaultValue) const
{
    const int header = findSection(section);
    const int line = header < 0 ? -1 : findKey(header, key);
    if (line < 0)
        return defaultValue.left(MaxValueLength);
    const QString& text = m_lines[static_cast<size_t>(line)].text;
    // The value is everything after the first '=', with its blanks trimmed.
    QStringView value = trimBlanks(QStringView(text).mid(text.indexOf(QLatin1Char('=')) + 1));
    // The value "\"a b\"" gives a b; mismatched quotes such as "\"x'" are left as they are.
    if (value.size() >= 2 && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\'')) &&
        value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    return value.left(MaxValueLength).toString();
}

void Profile::setValue(const QString& section, const QString& key, const QString& text)
{
    QString value = text;
    value.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    const int header = findSection(section);
    if (header >= 0) {
        const int line = findKey(header, key);
        if (line >= 0) {
            Line& existing = m_lines[static_cast<size_t>(line)];
            // The line is rebuilt from its trimmed key name as written in the file, so blanks
            // around '=' are dropped, but the line keeps its own break.
            existing.text = keyName(existing.text)->toString() + QLatin1Char('=') + value;
            return;
        }
        // After the section's last line that is not blank, so the gap before the next section stays.
        int at = sectionEnd(header);
        // Header at 0, "k=v" at 1, blank at 2, "[B]" at 3: sectionEnd gives 3, at backs up to 2,
        // and the new key goes in before the blank line.
        while (at > header + 1 && trimBlanks(m_lines[static_cast<size_t>(at - 1)].text).isEmpty())
            --at;
        // When the line before is the file's last line and has no break, it gets one so the new
        // line does not join onto it.
        if (m_lines[static_cast<size_t>(at - 1)].end.isEmpty())
            m_lines[static_cast<size_t>(at - 1)].end = m_lineEnd;
        m_lines.insert(m_lines.begin() + at, Line{trimBlanks(key).toString() + QLatin1Char('=') + value, m_lineEnd});
        return;
    }
    // The same reasoning applies before a new section is added at the end of the file.
    if (!m_lines.empty() && m_lines.back().end.isEmpty())
        m_lines.back().end = m_lineEnd;
    m_lines.push_back({QLatin1Char('[') + trimBlanks(section).toString() + QLatin1Char(']'), m_lineEnd});
    m_lines.push_back({trimBlanks(key).toString() + QLatin1Char('=') + value, m_lineEnd});
}

QByteArray Profile::content() const
{
    QString all;
    for (const Line& line : m_lines)
        all += line.text + line.end;
    return text::toCp1252(all);
}

bool Profile::save(QString* error) const
{
    // When the file could not be read, writing would replace content that was never loaded, so the
    // read reason is reported instead.
    if (!m_readError.isEmpty()) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(files::shownName(QFileInfo(m_path).fileName()), m_readError);
        return false;
    }
    return files::writeAtomically(m_path, content(), error);
}
