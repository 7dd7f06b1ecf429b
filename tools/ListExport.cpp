#include "ListExport.h"

#include "AppError.h"
#include "Files.h"
#include "Text.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <numeric>
#include <thread>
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

// Writes pieces of text to a device on a thread of its own, in order, while the caller makes the next:
// the system's copy of the bytes costs about half as much as making them. One piece is written at a
// time, and the caller touches the device only through this. The thread starts with the first piece
// handed on; the last piece is written by the caller, so a small text starts none.
class PieceWriter
{
public:
    explicit PieceWriter(QIODevice& out) : m_out(out) {}
    ~PieceWriter()
    {
        if (!m_thread.joinable())
            return;
        {
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }
    PieceWriter(const PieceWriter&) = delete;
    PieceWriter& operator=(const PieceWriter&) = delete;

    // Waits for the piece before, then hands on `size` bytes at `data`, which stay untouched until
    // the next call; false when a write has failed.
    bool handOn(const char* data, size_t size)
    {
        if (!m_thread.joinable())
            m_thread = std::thread([this] { run(); });
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_piece == nullptr; });
        if (m_failed)
            return false;
        m_piece = data;
        m_pieceSize = size;
        lock.unlock();
        m_changed.notify_all();
        return true;
    }
    // Waits for the piece handed on, then writes the last one here; false when a write failed.
    bool writeLast(const char* data, size_t size)
    {
        if (m_thread.joinable()) {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] { return m_piece == nullptr; });
            if (m_failed)
                return false;
        }
        return write(data, size);
    }

private:
    bool write(const char* data, size_t size) { return m_out.write(data, qint64(size)) == qint64(size); }

    void run()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_changed.wait(lock, [this] { return m_piece != nullptr || m_stopping; });
            if (m_piece == nullptr)
                return;
            lock.unlock();
            const bool written = write(m_piece, m_pieceSize);
            lock.lock();
            m_failed = m_failed || !written;
            m_piece = nullptr;
            m_changed.notify_all();
        }
    }

    QIODevice& m_out;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    const char* m_piece = nullptr; // handed on, not yet written
    size_t m_pieceSize = 0;
    bool m_failed = false;
    bool m_stopping = false;
    std::thread m_thread; // last: it starts once the rest is there
};

// The CSV text, gathered in large pieces for the device in two buffers that take turns: one is
// written while the other fills. Every value stands in double quotes, as Windows-1252, a quote inside
// it doubled, so the file reads back as the list showed it; values separated by commas, lines ending
// CR LF.
class CsvChunk
{
public:
    explicit CsvChunk(QIODevice& out) : m_writer(out) {}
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
                // A quote doubled takes two bytes, a character of several bytes one; the rest of the line
                // still fits in what was asked for the plain values.
                at = room(2 * size_t(value.size()) + 2 + plainSize);
                *at++ = '"';
                at = appendQuoted(at, value);
                *at++ = '"';
            }
        }
        *at++ = '\r';
        *at++ = '\n';
        m_used = size_t(at - m_bytes.data());
    }
    // Hands a full chunk to the device; false when the device refused one.
    bool flushWhenFull()
    {
        if (m_used < ChunkSize)
            return true;
        if (!m_writer.handOn(m_bytes.data(), std::exchange(m_used, 0)))
            return false;
        std::swap(m_bytes, m_written);
        return true;
    }
    // Writes the rest; false when the device refused a chunk.
    bool finish() { return m_writer.writeLast(m_bytes.data(), std::exchange(m_used, 0)); }

private:
    // Room for `bytes` more after what is used.
    char* room(size_t bytes)
    {
        if (m_used + bytes > m_bytes.size())
            m_bytes.resize(std::max(m_used + bytes, std::max(m_bytes.size() * 2, ChunkSize + 4096)));
        return m_bytes.data() + m_used;
    }
    // Writes a value that is not plain at `at`, its quotes doubled, and returns its end.
    char* appendQuoted(char* at, QByteArrayView value)
    {
        m_scratch.resize(value.size());
        const char* end = text::utf8ToCp1252(value, m_scratch.data());
        if (!end) {
            m_scratch = text::toCp1252(QString::fromUtf8(value));
            end = m_scratch.constData() + m_scratch.size();
        }
        for (const char* from = m_scratch.constData(); from != end; ++from) {
            *at++ = *from;
            if (*from == '"')
                *at++ = '"';
        }
        return at;
    }

    std::vector<char> m_bytes;
    size_t m_used = 0;
    std::vector<char> m_written; // the chunk being written
    QByteArray m_scratch;
    PieceWriter m_writer; // last: it stops before the chunks it writes go
};

// The taken rows' texts, read a batch of rows at a time.
class RowBatches
{
public:
    static constexpr int BatchRows = 256;

    RowBatches(const ListTable& table, const std::vector<int>& taken)
        : m_table(table), m_taken(taken), m_columns(table.columnCount()),
          m_total(taken.empty() ? table.rowCount() : int(taken.size())),
          m_cells(size_t(BatchRows) * size_t(std::max(m_columns, 1)))
    {
        if (taken.empty())
            m_numbers.resize(BatchRows);
    }

    // Reads the next batch; false when every row is read.
    bool next()
    {
        m_start += m_count;
        m_count = std::min(BatchRows, m_total - m_start);
        if (m_count <= 0)
            return false;
        const int* rows = m_taken.data() + m_start;
        if (m_taken.empty()) {
            std::iota(m_numbers.begin(), m_numbers.begin() + m_count, m_start);
            rows = m_numbers.data();
        }
        m_table.rowsUtf8(rows, m_count, m_cells.data());
        return true;
    }
    int count() const { return m_count; }
    const QByteArrayView* row(int i) const { return m_cells.data() + size_t(i) * size_t(m_columns); }

private:
    const ListTable& m_table;
    const std::vector<int>& m_taken;
    const int m_columns;
    const int m_total;
    int m_start = 0;
    int m_count = 0;
    std::vector<int> m_numbers; // the row numbers of a batch when every row is taken
    std::vector<QByteArrayView> m_cells;
};

void appendText(QString& out, QByteArrayView utf8)
{
    if (isAscii(utf8))
        out.append(QLatin1StringView(utf8.data(), utf8.size()));
    else
        out.append(QString::fromUtf8(utf8));
}

} // namespace

ListExport::ListExport(const ListTable& table, std::vector<int> rows) : m_table(table), m_rows(std::move(rows)) {}

QString ListExport::clipboardText() const
{
    const int columns = m_table.columnCount();
    QString text;
    for (int column = 0; column < columns; ++column)
        text.append(m_table.header(column)).append(u'\t');
    text.append(QLatin1StringView("\r\n"));
    RowBatches rows(m_table, m_rows);
    while (rows.next()) {
        for (int i = 0; i < rows.count(); ++i) {
            const QByteArrayView* cells = rows.row(i);
            for (int column = 0; column < columns; ++column) {
                if (column > 0)
                    text.append(u'\t');
                appendText(text, cells[column]);
            }
            text.append(QLatin1StringView("\r\n"));
        }
    }
    return text;
}

bool ListExport::writeCsv(QIODevice& out) const
{
    const int columns = m_table.columnCount();
    CsvChunk chunk(out);
    std::vector<QByteArray> headers;
    for (int column = 0; column < columns; ++column)
        headers.push_back(m_table.header(column).toUtf8());
    const std::vector<QByteArrayView> headerCells(headers.begin(), headers.end());
    chunk.line(headerCells.data(), columns);
    RowBatches rows(m_table, m_rows);
    while (rows.next()) {
        for (int i = 0; i < rows.count(); ++i) {
            chunk.line(rows.row(i), columns);
            if (!chunk.flushWhenFull())
                return false;
        }
    }
    return chunk.finish();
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
