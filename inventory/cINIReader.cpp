#include "cINIReader.h"

#include "Files.h"
#include "Text.h"

#include <cstring>

namespace {
// Calls `visit(start, line, next)` for each line of text[begin, end): `line` without its line end,
// `next` the first byte after it. With `crlf` only CR LF ends a line, else LF does.
template <typename Visit>
void forEachLine(const QByteArray& text, qsizetype begin, qsizetype end, bool crlf, Visit visit)
{
    const char* data = text.constData();
    qsizetype start = begin;
    while (start < end) {
        qsizetype lineEnd = end;
        qsizetype next = end;
        for (qsizetype from = start; from < end;) {
            const void* found = memchr(data + from, '\n', size_t(end - from));
            if (!found)
                break;
            const qsizetype newline = static_cast<const char*>(found) - data;
            if (!crlf) {
                lineEnd = newline;
                next = newline + 1;
                break;
            }
            if (newline > start && data[newline - 1] == '\r') {
                lineEnd = newline - 1;
                next = newline + 1;
                break;
            }
            from = newline + 1; // a bare LF inside a value
        }
        visit(start, QByteArrayView(data + start, lineEnd - start), next);
        start = next;
    }
}
} // namespace

void cINIReader::setINIFilename(const QString& filename)
{
    CloseINI();
    m_filename = filename;
    QByteArray bytes;
    if (files::readRegularFile(filename, kMaxFileSize, bytes, &m_loadError))
        m_text = std::move(bytes);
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
    m_loadError.clear();
    m_text.clear();
    m_begin = 0;
    m_crlf = false;
    m_sections.clear();
}

void cINIReader::indexSections()
{
    // A byte-order mark (some editors add one) would hide the first section header.
    m_begin = m_text.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    m_crlf = QByteArrayView(m_text).sliced(m_begin).indexOf("\r\n") >= 0;
    Section* current = nullptr;
    forEachLine(m_text, m_begin, m_text.size(), m_crlf, [&](qsizetype start, QByteArrayView line, qsizetype next) {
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
        current = &m_sections[name];
        current->begin = next;
        current->end = m_text.size();
    });
}

void cINIReader::indexKeys(Section& section) const
{
    forEachLine(m_text, section.begin, section.end, m_crlf, [&](qsizetype, QByteArrayView line, qsizetype) {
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
