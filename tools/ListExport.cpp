#include "ListExport.h"

#include "AppError.h"
#include "Files.h"
#include "Text.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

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

// Whether the `size` bytes at `at` are ASCII without a double quote: such a value goes into the file
// as it is. Eight bytes at a time: a byte of 0x80 or more has its high bit set, and a quote becomes a
// zero byte after the XOR, which the subtraction turns into a set high bit. The last word is read
// whole and masked to the value, so eight bytes past it must be readable.
bool isPlainCsv(const char* at, size_t size)
{
    static_assert(std::endian::native == std::endian::little, "the mask keeps the low bytes");
    constexpr uint64_t ones = 0x0101010101010101u;
    constexpr uint64_t quotes = 0x2222222222222222u;
    constexpr uint64_t highBits = 0x8080808080808080u;
    uint64_t found = 0;
    for (;; at += 8, size -= 8) {
        uint64_t word;
        std::memcpy(&word, at, sizeof word);
        if (size < 8)
            word &= (uint64_t(1) << (8 * size)) - 1; // the masked bytes are zeros: no quote, no high bit
        const uint64_t noQuotes = word ^ quotes;
        found |= word | ((noQuotes - ones) & ~noQuotes);
        if (size <= 8)
            return (found & highBits) == 0;
    }
}

// The CSV text, gathered in large pieces for the device. Every value stands in double quotes, as
// Windows-1252, a quote inside it doubled, so the file reads back as the list showed it; values
// separated by commas, lines ending CR LF.
class CsvChunk
{
public:
    explicit CsvChunk(QIODevice& out) : m_out(out), m_bytes(ChunkSize + 4096) {}

    void line(const QByteArrayView* values, int count)
    {
        size_t plainSize = 2;
        for (int i = 0; i < count; ++i)
            plainSize += size_t(values[i].size()) + 3;
        // Eight bytes more: a value is copied first and then checked where it landed, whole words at a time.
        char* at = room(plainSize + 8);
        for (int i = 0; i < count; ++i) {
            if (i > 0)
                *at++ = ',';
            const QByteArrayView value = values[i];
            *at = '"';
            if (!value.isEmpty())
                std::memcpy(at + 1, value.data(), size_t(value.size()));
            if (isPlainCsv(at + 1, size_t(value.size()))) {
                at += value.size() + 1;
                *at++ = '"';
            } else {
                m_used = size_t(at - m_bytes.data());
                QByteArray text = isAscii(value) ? value.toByteArray() : text::toCp1252(QString::fromUtf8(value));
                if (text.contains('"'))
                    text.replace("\"", "\"\"");
                // The rest of the line still fits in what was asked for the plain values.
                at = room(size_t(text.size()) + 2 + plainSize + 8);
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
    bool flush()
    {
        const bool written = m_out.write(m_bytes.data(), qint64(m_used)) == qint64(m_used);
        m_used = 0;
        return written;
    }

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
    return chunk.flush();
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
