#include "cINIReader.h"

#include "Text.h"

#include <QFile>

namespace {
// Calls `visit(line)` for each line of text[begin, end), without its line end.
template <typename Visit> void forEachLine(const QByteArray& text, qsizetype begin, qsizetype end, Visit visit)
{
    const char* data = text.constData();
    qsizetype start = begin;
    while (start < end) {
        const void* found = memchr(data + start, '\n', size_t(end - start));
        const qsizetype newline = found ? static_cast<const char*>(found) - data : end;
        qsizetype lineEnd = newline;
        if (lineEnd > start && data[lineEnd - 1] == '\r')
            --lineEnd;
        visit(start, QByteArrayView(data + start, lineEnd - start));
        start = newline + 1;
    }
}
} // namespace

void cINIReader::setINIFilename(const QString& filename)
{
    CloseINI();
    m_filename = filename;
    QFile file(filename);
    if (file.open(QIODevice::ReadOnly))
        m_text = file.readAll();
    indexSections();
}

void cINIReader::loadText(const QByteArray& bytes)
{
    CloseINI();
    m_text = bytes;
    indexSections();
}

void cINIReader::CloseINI()
{
    m_filename.clear();
    m_text.clear();
    m_sections.clear();
}

void cINIReader::indexSections()
{
    Section* current = nullptr;
    forEachLine(m_text, 0, m_text.size(), [&](qsizetype start, QByteArrayView line) {
        if (line.size() < 2 || line.front() != '[' || line.back() != ']')
            return;
        if (current)
            current->end = start;
        const QString name = text::fromCp1252(line.sliced(1, line.size() - 2));
        // A section that appears twice is read from its first occurrence.
        if (m_sections.contains(name)) {
            current = nullptr;
            return;
        }
        const qsizetype lineEnd = start + line.size();
        qsizetype begin = lineEnd;
        if (begin < m_text.size() && m_text[begin] == '\r')
            ++begin;
        if (begin < m_text.size() && m_text[begin] == '\n')
            ++begin;
        current = &m_sections[name];
        current->begin = begin;
        current->end = m_text.size();
    });
}

void cINIReader::indexKeys(Section& section) const
{
    forEachLine(m_text, section.begin, section.end, [&](qsizetype, QByteArrayView line) {
        const qsizetype equals = line.indexOf('=');
        if (equals <= 0)
            return;
        const QString key = text::fromCp1252(line.first(equals));
        if (!section.keys.contains(key))
            section.keys.insert(key, line.sliced(equals + 1));
    });
    section.indexed = true;
}

QString cINIReader::GetValue(const QString& section, const QString& key, const QString& defaultValue) const
{
    const auto found = m_sections.find(section);
    if (found == m_sections.end())
        return defaultValue;
    if (!found->indexed)
        indexKeys(*found);
    const auto value = found->keys.constFind(key);
    if (value == found->keys.constEnd())
        return defaultValue;
    return text::fromCp1252(*value);
}
