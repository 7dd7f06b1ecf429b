#include "ListExport.h"

#include "AppError.h"
#include "FileReplace.h"
#include "Text.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <exception>
#include <mutex>
#include <numeric>
#include <thread>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Cells in a piece of the CSV text: for three columns about 400 KB of text.
constexpr int PieceCells = 1 << 14;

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

// A piece of the CSV text in a buffer kept from piece to piece. Every value stands in double quotes,
// as Windows-1252, a quote inside it doubled, so the file reads back as the list showed it; values
// separated by commas, lines ending CR LF.
class CsvText
{
public:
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
    const char* data() const { return m_bytes.data(); }
    size_t size() const { return m_used; }
    void clear() { m_used = 0; }

private:
    // Room for `bytes` more after what is used.
    char* room(size_t bytes)
    {
        if (m_used + bytes > m_bytes.size())
            m_bytes.resize(std::max(m_used + bytes, m_bytes.size() * 2));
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
    QByteArray m_scratch;
};

// Hands out the pieces of a text, 0, 1, 2 and on, to the threads that make them, and lets each piece
// be written only after the one before it, so the pieces are made side by side and written in order.
class PieceTurns
{
public:
    explicit PieceTurns(int count) : m_count(count) {}

    // The next piece to make; -1 when none is left or a piece was not written.
    int take()
    {
        const std::lock_guard lock(m_mutex);
        return m_failed || m_next == m_count ? -1 : m_next++;
    }
    // Waits until the pieces before `piece` are written; false when one was not.
    bool awaitTurn(int piece)
    {
        std::unique_lock lock(m_mutex);
        m_turn.wait(lock, [&] { return m_written == piece || m_failed; });
        return !m_failed;
    }
    // After the turn of the piece written last: whether it was written.
    void done(bool written)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_failed = m_failed || !written;
            ++m_written;
        }
        m_turn.notify_all();
    }
    // A piece could not be made: no more are taken or written.
    void fail()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_failed = true;
        }
        m_turn.notify_all();
    }
    bool failed() const
    {
        const std::lock_guard lock(m_mutex);
        return m_failed;
    }

private:
    const int m_count;
    mutable std::mutex m_mutex;
    std::condition_variable m_turn;
    int m_next = 0;
    int m_written = 0;
    bool m_failed = false;
};

// The taken rows' texts, read a batch of rows at a time.
class RowBatches
{
public:
    static constexpr int BatchRows = 256;

    // The taken rows from place `first` to before `end`: every row of the table when none are taken.
    RowBatches(const ListTable& table, const std::vector<int>& taken, int first, int end)
        : m_table(table), m_taken(taken), m_columns(table.columnCount()), m_end(end), m_start(first),
          m_cells(size_t(BatchRows) * size_t(std::max(m_columns, 1)))
    {
        if (taken.empty())
            m_numbers.resize(BatchRows);
    }

    // Reads the next batch; false when every row is read.
    bool next()
    {
        m_start += m_count;
        m_count = std::min(BatchRows, m_end - m_start);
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
    const int m_end;
    int m_start;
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
    RowBatches rows(m_table, m_rows, 0, takenCount());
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
    std::vector<QByteArray> headers;
    for (int column = 0; column < columns; ++column)
        headers.push_back(m_table.header(column).toUtf8());
    const std::vector<QByteArrayView> headerCells(headers.begin(), headers.end());
    const int rows = takenCount();
    const int pieceRows = std::max(1, PieceCells / std::max(columns, 1));
    PieceTurns turns(std::max(1, (rows + pieceRows - 1) / pieceRows));
    // Each thread makes a piece, writes it in its turn and takes the next one: the system's copy of
    // the bytes into the file costs about half as much as making them, so on two cores the text is
    // made while the pieces before are written.
    const auto makeAndWrite = [&] {
        CsvText text;
        for (int piece; (piece = turns.take()) >= 0;) {
            text.clear();
            if (piece == 0)
                text.line(headerCells.data(), columns);
            RowBatches batches(m_table, m_rows, piece * pieceRows, std::min(rows, (piece + 1) * pieceRows));
            while (batches.next()) {
                for (int i = 0; i < batches.count(); ++i)
                    text.line(batches.row(i), columns);
            }
            if (!turns.awaitTurn(piece))
                return;
            turns.done(out.write(text.data(), qint64(text.size())) == qint64(text.size()));
        }
    };
    std::exception_ptr failure;
    std::thread helper;
    if (rows > pieceRows && QThread::idealThreadCount() > 1) {
        helper = std::thread([&] {
            try {
                makeAndWrite();
            } catch (...) {
                failure = std::current_exception();
                turns.fail();
            }
        });
    }
    try {
        makeAndWrite();
    } catch (...) {
        turns.fail();
        if (helper.joinable())
            helper.join();
        throw;
    }
    if (helper.joinable())
        helper.join();
    if (failure)
        std::rethrow_exception(failure);
    return !turns.failed();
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
