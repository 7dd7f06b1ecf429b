#include "ListExport.h"

#include "AppError.h"
#include "Text.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <cstring>

namespace {

constexpr qsizetype ChunkSize = 1 << 16;

bool isAscii(QByteArrayView text)
{
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

// Appends `text` to `out` as Windows-1252.
void appendCp1252(QByteArray& out, QByteArrayView utf8)
{
    if (isAscii(utf8))
        out.append(utf8);
    else
        out.append(text::toCp1252(QString::fromUtf8(utf8)));
}

// Appends a CSV field: the value in double quotes, a quote inside it doubled.
void appendQuoted(QByteArray& out, QByteArrayView value)
{
    out.append('"');
    if (value.isEmpty() || !std::memchr(value.data(), '"', size_t(value.size()))) {
        appendCp1252(out, value);
    } else {
        QByteArray doubled;
        for (const char c : value) {
            doubled.append(c);
            if (c == '"')
                doubled.append('"');
        }
        appendCp1252(out, doubled);
    }
    out.append('"');
}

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
    const int rows = takenCount();
    for (int i = 0; i < rows; ++i) {
        const int row = takenRow(i);
        for (int column = 0; column < columns; ++column) {
            if (column > 0)
                text.append(u'\t');
            appendText(text, m_table.cellUtf8(row, column));
        }
        text.append(QLatin1StringView("\r\n"));
    }
    return text;
}

bool ListExport::writeCsv(QIODevice& out) const
{
    const int columns = m_table.columnCount();
    QByteArray chunk;
    chunk.reserve(ChunkSize + 4096);
    auto flush = [&] {
        const bool written = out.write(chunk) == chunk.size();
        chunk.clear();
        return written;
    };
    for (int column = 0; column < columns; ++column) {
        if (column > 0)
            chunk.append(',');
        appendQuoted(chunk, m_table.header(column).toUtf8());
    }
    chunk.append("\r\n");
    const int rows = takenCount();
    for (int i = 0; i < rows; ++i) {
        const int row = takenRow(i);
        for (int column = 0; column < columns; ++column) {
            if (column > 0)
                chunk.append(',');
            appendQuoted(chunk, m_table.cellUtf8(row, column));
        }
        chunk.append("\r\n");
        if (chunk.size() >= ChunkSize && !flush())
            return false;
    }
    return flush();
}

void ListExport::exportCsv(const QString& path) const
{
    const QFileInfo info(path);
    if (!info.absoluteDir().exists())
        throw AppError(ErrorNumber::PathNotFound, QStringLiteral("Path not found"));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw AppError(ErrorNumber::PathFileAccess, QStringLiteral("Path/File access error"));
    if (!writeCsv(file)) {
        file.cancelWriting();
        throw AppError(ErrorNumber::PathFileAccess, QStringLiteral("Path/File access error"));
    }
    if (!file.commit())
        throw AppError(ErrorNumber::PathFileAccess, QStringLiteral("Path/File access error"));
}
