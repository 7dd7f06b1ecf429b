#include "ListExport.h"

#include "AppError.h"
#include "Files.h"
#include "Text.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <future>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr size_t ChunkSize = 1 << 20;

bool isAscii(QByteArrayView text)
{
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

// Plain CSV text is ASCII without a double quote: it goes into the file as it is. In a word of text
// the high bit of a byte is set where the byte is 0x80 or more, or where it is a quote (which the XOR
// turns into a zero byte and the subtraction into a set high bit); the text is plain when no high
// bit is set in the words of it, or-ed together.
template <typename Word> Word unplainBits(Word word)
{
    constexpr Word ones = Word(0x0101010101010101u);
    const Word noQuotes = word ^ Word(0x2222222222222222u);
    return (word | ((noQuotes - ones) & ~noQuotes)) & Word(0x8080808080808080u);
}

template <typename Word> Word load(const char* at)
{
    Word word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

template <typename Word> void store(char* at, Word word)
{
    std::memcpy(at, &word, sizeof word);
}

// Copies `size` bytes to `to` and tells whether they are plain. Whole words, the last one overlapping
// the one before, so nothing outside the text is read and no byte is read back from where it was written.
bool copyPlainCsv(char* to, const char* from, size_t size)
{
#if defined(__SSE2__)
    // Sixteen bytes at a time: a byte's high bit is set where it is 0x80 or more, and the comparison
    // sets it where the byte is a quote.
    if (size >= 16) {
        const __m128i quote = _mm_set1_epi8('"');
        const auto unplain = [&](__m128i bytes) {
            return _mm_movemask_epi8(_mm_or_si128(bytes, _mm_cmpeq_epi8(bytes, quote)));
        };
        int found = 0;
        for (size_t at = 0; at + 16 < size; at += 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + at));
            found |= unplain(bytes);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + at), bytes);
        }
        const __m128i last = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + size - 16));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + size - 16), last);
        return (found | unplain(last)) == 0;
    }
#endif
    if (size >= 8) {
        uint64_t found = 0;
        for (size_t at = 0; at + 8 < size; at += 8) {
            const auto word = load<uint64_t>(from + at);
            found |= unplainBits(word);
            store(to + at, word);
        }
        const auto last = load<uint64_t>(from + size - 8);
        store(to + size - 8, last);
        return (found | unplainBits(last)) == 0;
    }
    if (size >= 4) {
        const auto first = load<uint32_t>(from);
        const auto last = load<uint32_t>(from + size - 4);
        store(to, first);
        store(to + size - 4, last);
        return (unplainBits(first) | unplainBits(last)) == 0;
    }
    bool plain = true;
    for (size_t i = 0; i < size; ++i) {
        to[i] = from[i];
        plain &= static_cast<unsigned char>(from[i]) < 0x80 && from[i] != '"';
    }
    return plain;
}

// The CSV text, gathered in large pieces for the device. Every value stands in double quotes, as
// Windows-1252, a quote inside it doubled, so the file reads back as the list showed it; values
// separated by commas, lines ending CR LF.
class CsvChunk
{
public:
    explicit CsvChunk(QIODevice& out) : m_out(out), m_bytes(ChunkSize + 4096), m_written(ChunkSize + 4096) {}
    ~CsvChunk()
    {
        if (m_writing.valid())
            m_writing.wait();
    }
    CsvChunk(const CsvChunk&) = delete;
    CsvChunk& operator=(const CsvChunk&) = delete;

    void line(const QByteArrayView* values, int count)
    {
        size_t plainSize = 2;
        for (int i = 0; i < count; ++i)
            plainSize += size_t(values[i].size()) + 3;
        char* at = room(plainSize);
        for (int i = 0; i < count; ++i) {
            if (i > 0)
                *at++ = ',';
            const QByteArrayView value = values[i];
            *at = '"';
            if (copyPlainCsv(at + 1, value.data(), size_t(value.size()))) {
                at += value.size() + 1;
                *at++ = '"';
            } else {
                m_used = size_t(at - m_bytes.data());
                QByteArray text = isAscii(value) ? value.toByteArray() : text::toCp1252(QString::fromUtf8(value));
                if (text.contains('"'))
                    text.replace("\"", "\"\"");
                // The rest of the line still fits in what was asked for the plain values.
                at = room(size_t(text.size()) + 2 + plainSize);
                *at++ = '"';
                std::memcpy(at, text.constData(), size_t(text.size()));
                at += text.size();
                *at++ = '"';
            }
        }
        *at++ = '\r';
        *at++ = '\n';
        m_used = size_t(at - m_bytes.data());
    }
    // Hands a full chunk to the device; false when the device refused it.
    bool flushWhenFull() { return m_used < ChunkSize || flush(); }
    // Hands the chunk to the device on a thread of its own while the next one is made: the system's
    // copy of the bytes costs about half as much as making them. One chunk is written at a time, and
    // this thread touches the device only through it.
    bool flush()
    {
        if (!finish())
            return false;
        std::swap(m_bytes, m_written);
        const qint64 used = qint64(std::exchange(m_used, 0));
        m_writing =
            std::async(std::launch::async, [this, used] { return m_out.write(m_written.data(), used) == used; });
        return true;
    }
    // Waits for the chunk being written; false when the device refused it.
    bool finish() { return !m_writing.valid() || m_writing.get(); }

private:
    // Room for `bytes` more after what is used.
    char* room(size_t bytes)
    {
        if (m_used + bytes > m_bytes.size())
            m_bytes.resize(std::max(m_used + bytes, m_bytes.size() * 2));
        return m_bytes.data() + m_used;
    }

    QIODevice& m_out;
    std::vector<char> m_bytes;
    size_t m_used = 0;
    std::vector<char> m_written; // the chunk being written
    std::future<bool> m_writing;
};

void appendText(QString& out, QByteArrayView utf8)
{
    if (isAscii(utf8))
        out.append(QLatin1StringView(utf8.data(), utf8.size()));
    else
        out.append(QString::fromUtf8(utf8));
}

} // namespace

ListExport::ListExport(const ListTable& table, std::vector<int> rows)
    : m_table(table), m_rows(std::move(rows)), m_allRows(m_rows.empty())
{
}

QString ListExport::clipboardText() const
{
    const int columns = m_table.columnCount();
    QString text;
    for (int column = 0; column < columns; ++column)
        text.append(m_table.header(column)).append(u'\t');
    text.append(QLatin1StringView("\r\n"));
    std::vector<QByteArrayView> cells(static_cast<size_t>(columns));
    const int rows = takenCount();
    for (int i = 0; i < rows; ++i) {
        m_table.rowUtf8(takenRow(i), cells.data());
        for (int column = 0; column < columns; ++column) {
            if (column > 0)
                text.append(u'\t');
            appendText(text, cells[size_t(column)]);
        }
        text.append(QLatin1StringView("\r\n"));
    }
    return text;
}

bool ListExport::writeCsv(QIODevice& out) const
{
    const int columns = m_table.columnCount();
    CsvChunk chunk(out);
    std::vector<QByteArray> headers;
    std::vector<QByteArrayView> cells;
    for (int column = 0; column < columns; ++column)
        headers.push_back(m_table.header(column).toUtf8());
    cells.assign(headers.begin(), headers.end());
    chunk.line(cells.data(), columns);
    const int rows = takenCount();
    for (int i = 0; i < rows; ++i) {
        m_table.rowUtf8(takenRow(i), cells.data());
        chunk.line(cells.data(), columns);
        if (!chunk.flushWhenFull())
            return false;
    }
    return chunk.flush() && chunk.finish();
}

void ListExport::exportCsv(const QString& path) const
{
    const QFileInfo info(path);
    if (!info.absoluteDir().exists())
        throw AppError(ErrorNumber::PathNotFound, QStringLiteral("Path not found"));
    QString error;
    if (!files::writeAtomically(
            path, [this](QIODevice& out) { return writeCsv(out); }, &error))
        throw AppError(ErrorNumber::PathFileAccess, QStringLiteral("Path/File access error: ") + error);
}
