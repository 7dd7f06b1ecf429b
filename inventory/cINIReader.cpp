#include "cINIReader.h"

#include "Files.h"
#include "Text.h"

#include <algorithm>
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

// Sorts `entries` by name and keeps the first occurrence of each name (in the order given).
template <typename Entry> void keepFirstByName(std::vector<Entry>& entries)
{
    auto byName = [](const Entry& a, const Entry& b) { return a.name < b.name; };
    std::stable_sort(entries.begin(), entries.end(), byName);
    entries.erase(
        std::unique(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name == b.name; }),
        entries.end());
}

template <typename Entry> Entry* findByName(std::vector<Entry>& entries, QByteArrayView name)
{
    const auto found = std::lower_bound(entries.begin(), entries.end(), name,
                                        [](const Entry& entry, QByteArrayView wanted) { return entry.name < wanted; });
    return found != entries.end() && found->name == name ? &*found : nullptr;
}
} // namespace

cINIReader::cINIReader() = default;
cINIReader::~cINIReader() = default;
cINIReader::cINIReader(cINIReader&&) noexcept = default;
cINIReader& cINIReader::operator=(cINIReader&&) noexcept = default;

void cINIReader::setINIFilename(const QString& filename)
{
    CloseINI();
    m_filename = filename;
    files::RegularFile file(filename, kMaxFileSize);
    QByteArray bytes;
    if (!file.read(bytes))
        return failLoad(file.error());
    m_text = std::move(bytes);
    m_status = file.status();
    indexSections(m_text.size());
}

void cINIReader::loadUpTo(const QString& filename, QByteArrayView section, QByteArrayView key)
{
    CloseINI();
    m_filename = filename;
    auto file = std::make_unique<files::RegularFile>(filename, kMaxFileSize);
    if (!file->read(m_text, kStartBytes))
        return failLoad(file->error());
    m_status = file->status();
    if (!file->atEnd()) {
        // Complete lines of a file with CR LF line ends read as they do in the whole file, and the
        // first occurrence of an entry among them is its first in the whole file.
        const qsizetype end = m_text.lastIndexOf("\r\n");
        if (end >= 0) {
            indexSections(end + 2);
            if (value(section, key)) {
                m_partial = true;
                m_rest = std::move(file);
                return;
            }
            m_sections.clear();
        }
        if (!file->read(m_text))
            return failLoad(file->error());
    }
    indexSections(m_text.size());
}

void cINIReader::closeFile()
{
    m_rest.reset();
}

void cINIReader::readRest()
{
    if (!m_partial)
        return;
    m_partial = false;
    std::unique_ptr<files::RegularFile> file = std::move(m_rest);
    if (!file) {
        file = std::make_unique<files::RegularFile>(m_filename, kMaxFileSize);
        m_text.clear();
        // Opened again: a file rewritten meanwhile is not the one whose name and time were taken.
        if (file->error().isEmpty() && file->status() != m_status)
            return failLoad(QString::fromLatin1(files::ChangedWhileRead));
    }
    m_sections.clear();
    if (!file->read(m_text))
        return failLoad(file->error());
    indexSections(m_text.size());
}

void cINIReader::failLoad(const QString& error)
{
    m_partial = false;
    m_rest.reset();
    m_text.clear();
    m_sections.clear();
    m_status = {};
    m_loadError = error;
}

void cINIReader::loadText(const QByteArray& bytes, const files::FileStatus& status)
{
    CloseINI();
    m_text = bytes;
    m_status = status;
    indexSections(m_text.size());
}

void cINIReader::CloseINI()
{
    m_filename.clear();
    m_loadError.clear();
    m_status = {};
    m_text.clear();
    m_partial = false;
    m_rest.reset();
    m_begin = 0;
    m_crlf = false;
    m_sections.clear();
}

void cINIReader::indexSections(qsizetype end)
{
    // A byte-order mark (some editors add one) would hide the first section header.
    m_begin = m_text.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    m_crlf = QByteArrayView(m_text).sliced(m_begin).indexOf("\r\n") >= 0;
    forEachLine(m_text, m_begin, end, m_crlf, [&](qsizetype start, QByteArrayView line, qsizetype next) {
        if (line.size() < 2 || line.front() != '[' || line.back() != ']')
            return;
        if (!m_sections.empty())
            m_sections.back().end = start;
        m_sections.push_back(Section{line.sliced(1, line.size() - 2), next, end, false, {}});
    });
    // A section that appears twice is read from its first occurrence, up to the header after it.
    keepFirstByName(m_sections);
}

void cINIReader::indexKeys(Section& section) const
{
    forEachLine(m_text, section.begin, section.end, m_crlf, [&](qsizetype, QByteArrayView line, qsizetype) {
        const qsizetype equals = line.indexOf('=');
        if (equals > 0)
            section.keys.push_back(Key{line.first(equals), line.sliced(equals + 1)});
    });
    keepFirstByName(section.keys);
    section.indexed = true;
}

std::optional<QByteArrayView> cINIReader::value(QByteArrayView section, QByteArrayView key) const
{
    Section* found = findByName(m_sections, section);
    if (!found)
        return std::nullopt;
    if (!found->indexed)
        indexKeys(*found);
    const Key* entry = findByName(found->keys, key);
    if (!entry)
        return std::nullopt;
    return entry->value;
}

QString cINIReader::GetValue(const QString& section, const QString& key, const QString& defaultValue) const
{
    // A name with a character outside the code page is in no file.
    const QByteArray sectionBytes = text::toCp1252(section);
    const QByteArray keyBytes = text::toCp1252(key);
    if (text::fromCp1252(sectionBytes) != section || text::fromCp1252(keyBytes) != key)
        return defaultValue;
    const std::optional<QByteArrayView> found = value(sectionBytes, keyBytes);
    return found ? text::fromCp1252(*found) : defaultValue;
}
