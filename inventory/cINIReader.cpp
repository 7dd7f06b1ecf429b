#include "cINIReader.h"

#include "RegularFile.h"
#include "Text.h"

#include <algorithm>
#include <cstring>

namespace {
// Calls `visit(start, line, next)` for each line of text[begin, end), until it returns false: `line`
// without its line end, `next` the first byte after it. With `crlf` only CR LF ends a line, else LF does.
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
        if (!visit(start, QByteArrayView(data + start, lineEnd - start), next))
            return;
        start = next;
    }
}

// Sorts entries [first, last) by name and keeps the first occurrence of each name, `position` telling
// the order in the file; returns the end of those kept. Sorted in place: no buffer for every file.
template <typename Iterator, typename Position>
Iterator keepFirstByName(Iterator first, Iterator last, Position position)
{
    // Collectors number their keys in this order (INFO0 ... INFO9, INFO10 ...): most sections need no sort.
    const auto notBefore = [](const auto& a, const auto& b) { return !text::lookupLess(a.name, b.name); };
    if (std::adjacent_find(first, last, notBefore) == last)
        return last;
    std::sort(first, last, [&](const auto& a, const auto& b) {
        const int order = text::lookupCompare(a.name, b.name);
        return order == 0 ? position(a) < position(b) : order < 0;
    });
    return std::unique(first, last,
                       [](const auto& a, const auto& b) { return text::lookupCompare(a.name, b.name) == 0; });
}

template <typename Iterator> Iterator findByName(Iterator first, Iterator last, QByteArrayView name)
{
    const auto found = std::lower_bound(first, last, name, [](const auto& entry, QByteArrayView wanted) {
        return text::lookupLess(entry.name, wanted);
    });
    return found != last && text::lookupCompare(found->name, name) == 0 ? found : last;
}

// Empties `entries`, keeping their room up to kKeptRoom bytes.
template <typename Entry> void clearKeepingRoom(std::vector<Entry>& entries)
{
    if (entries.capacity() * sizeof(Entry) <= size_t(cINIReader::kKeptRoom))
        entries.clear();
    else
        std::vector<Entry>().swap(entries);
}
} // namespace

cINIReader::cINIReader() = default;
cINIReader::~cINIReader() = default;
cINIReader::cINIReader(cINIReader&&) noexcept = default;
cINIReader& cINIReader::operator=(cINIReader&&) noexcept = default;

void cINIReader::setINIFilename(const QString& filename)
{
    setINIFilename(files::WorkingFolder, filename);
}

void cINIReader::setINIFilename(int folder, const QString& name)
{
    CloseINI();
    m_filename = name;
    m_folder = folder;
    files::RegularFile file(folder, name, kMaxFileSize);
    if (!file.read(m_text))
        return failLoad(file.error());
    m_status = file.status();
    indexSections(m_text.size());
}

void cINIReader::loadUpTo(const QString& filename, QByteArrayView section, QByteArrayView key)
{
    loadUpTo(files::WorkingFolder, filename, section, key);
}

void cINIReader::loadUpTo(int folder, const QString& name, QByteArrayView section, QByteArrayView key)
{
    CloseINI();
    m_filename = name;
    m_folder = folder;
    files::RegularFile& file = m_rest.emplace(folder, name, kMaxFileSize);
    if (!file.read(m_text, kStartBytes))
        return failLoad(QString(file.error()));
    m_status = file.status();
    if (!file.atEnd()) {
        // Complete lines of a file with CR LF line ends read as they do in the whole file, and the
        // first occurrence of an entry among them is its first in the whole file.
        const qsizetype end = m_text.lastIndexOf("\r\n");
        if (end >= 0) {
            // Only as far as the section asked for: the name stands on the second line of the file.
            indexSections(end + 2, section);
            if (value(section, key)) {
                m_partial = true;
                return;
            }
            m_sections.clear();
            m_keys.clear();
        }
        if (!file.read(m_text))
            return failLoad(QString(file.error()));
    }
    m_rest.reset();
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
    if (!m_rest) {
        m_rest.emplace(m_folder, m_filename, kMaxFileSize);
        clearText();
        // Opened again: a file rewritten meanwhile is not the one whose name and time were taken.
        if (m_rest->error().isEmpty() && m_rest->status() != m_status)
            return failLoad(QString::fromLatin1(files::ChangedWhileRead));
    }
    m_sections.clear();
    m_keys.clear();
    if (!m_rest->read(m_text))
        return failLoad(QString(m_rest->error()));
    m_rest.reset();
    indexSections(m_text.size());
}

void cINIReader::failLoad(const QString& error)
{
    m_partial = false;
    m_rest.reset();
    clearText();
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
    m_folder = files::WorkingFolder;
    m_loadError.clear();
    m_status = {};
    m_partial = false;
    m_rest.reset();
    m_begin = 0;
    m_crlf = false;
    clearText();
}

void cINIReader::clearText()
{
    // Room shared with a copy of the text is not the reader's to keep.
    if (m_text.isDetached() && m_text.capacity() <= kKeptRoom)
        m_text.resize(0);
    else
        m_text.clear();
    clearKeepingRoom(m_sections);
    clearKeepingRoom(m_keys);
}

void cINIReader::indexSections(qsizetype end, QByteArrayView last)
{
    // A byte-order mark (some editors add one) would hide the first section header.
    m_begin = m_text.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    m_crlf = QByteArrayView(m_text).sliced(m_begin).indexOf("\r\n") >= 0;
    bool lastFound = false;
    forEachLine(m_text, m_begin, end, m_crlf, [&](qsizetype start, QByteArrayView line, qsizetype next) {
        if (line.size() < 2 || line.front() != '[' || line.back() != ']')
            return true;
        if (!m_sections.empty())
            m_sections.back().end = start;
        if (lastFound)
            return false;
        m_sections.push_back(Section{line.sliced(1, line.size() - 2), next, end, false, 0, 0});
        lastFound = !last.isNull() && m_sections.back().name == last;
        return true;
    });
    // A section that appears twice is read from its first occurrence, up to the header after it.
    m_sections.erase(
        keepFirstByName(m_sections.begin(), m_sections.end(), [](const Section& section) { return section.begin; }),
        m_sections.end());
}

void cINIReader::indexKeys(Section& section) const
{
    section.firstKey = m_keys.size();
    forEachLine(m_text, section.begin, section.end, m_crlf, [&](qsizetype, QByteArrayView line, qsizetype) {
        const qsizetype equals = line.indexOf('=');
        if (equals > 0)
            m_keys.push_back(Key{line.first(equals), line.sliced(equals + 1)});
        return true;
    });
    const auto first = m_keys.begin() + qsizetype(section.firstKey);
    m_keys.erase(keepFirstByName(first, m_keys.end(), [](const Key& key) { return key.name.data(); }), m_keys.end());
    section.endKey = m_keys.size();
    section.indexed = true;
}

std::optional<QByteArrayView> cINIReader::value(QByteArrayView section, QByteArrayView key) const
{
    // Lookups come a section at a time: the section of the last one is tried first.
    const bool sameSection =
        m_lastSection < m_sections.size() && text::lookupCompare(m_sections[m_lastSection].name, section) == 0;
    const auto found = sameSection ? m_sections.begin() + qsizetype(m_lastSection)
                                   : findByName(m_sections.begin(), m_sections.end(), section);
    if (found == m_sections.end())
        return std::nullopt;
    m_lastSection = size_t(found - m_sections.begin());
    if (!found->indexed)
        indexKeys(*found);
    const auto keysEnd = m_keys.begin() + qsizetype(found->endKey);
    const auto entry = findByName(m_keys.begin() + qsizetype(found->firstKey), keysEnd, key);
    if (entry == keysEnd)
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
