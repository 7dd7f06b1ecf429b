/*
 * Keeps a list's rows as per-column arrays of 64-bit handles into a TextStore of UTF-8 blocks,
 * beside per-row image indices, optional stored keys and an open-addressing key table, and serves
 * them to Qt views as a flat table. Rows come in through addRow, addRowUtf8 or addNumberedRowUtf8,
 * which all end in appendRow and setCell. Keys are checked with findKeyUtf8 first, so a duplicate
 * throws before anything is appended. Numbered rows keep no key until storeNumberedKeys writes
 * them out, which must happen before their numbering moves on. Sorting permutes every row array
 * together and rebuilds the key table, since table entries hold row numbers.
 */
#include "ListViewModel.h"

#include "ControlErrors.h"
#include "ImageList.h"

#include <QHash>
#include <algorithm>
#include <cstring>
#include <numeric>

namespace {
QByteArrayView utf8Of(const QString& text, QByteArray& buffer)
{
    buffer = text.toUtf8();
    return buffer;
}

size_t hashOf(QByteArrayView key)
{
    return qHashBits(key.data(), size_t(key.size()), 0);
}
} // namespace

// ---- TextStore

uint64_t ListViewModel::TextStore::makeHandle(size_t block, size_t offset, size_t length)
{
    // Block in the top 24 bits, offset in the next 18, length in the low 22: block 2, offset 100,
    // length 5 gives (2 << 40) | (100 << 22) | 5. A text always has a nonzero length field, so 0
    // is free to mean no text.
    return (uint64_t(block) << (OffsetBits + LengthBits)) | (uint64_t(offset) << LengthBits) | uint64_t(length);
}

uint64_t ListViewModel::TextStore::add(QByteArrayView text)
{
    // Longer texts are cut; no inventory value comes near this.
    const size_t length = std::min(size_t(text.size()), MaxLength);
    // Handle 0 stands for the empty text, the same value an unset cell or key holds.
    if (length == 0)
        return 0;
    if (length > BlockSize) {
        // A text larger than a block gets a block of its own.
        m_blocks.emplace_back(text.data(), text.data() + length);
        return makeHandle(m_blocks.size() - 1, 0, length);
    }
    // A new block is begun when the text would not fit in the room already reserved, so a block
    // never reallocates and views of its texts stay valid; a block above BlockSize holds one
    // oversized text and takes no more.
    if (m_blocks.empty() || m_blocks.back().capacity() - m_blocks.back().size() < length ||
        m_blocks.back().capacity() > BlockSize) {
        m_blocks.emplace_back();
        m_blocks.back().reserve(BlockSize);
        // A list of more than one block fills each new one at once: its pages are mapped in one call,
        // not faulted in one by one as the texts reach them. A small list keeps its one block sparse.
        if (m_blocks.size() > 1)
            largememory::populate(m_blocks.back().data(), BlockSize);
    }
    std::vector<char>& block = m_blocks.back();
    // The offset is below BlockSize, so it fits its 18 bits.
    const size_t offset = block.size();
    block.insert(block.end(), text.data(), text.data() + length);
    return makeHandle(m_blocks.size() - 1, offset, length);
}

void ListViewModel::TextStore::clear()
{
    m_blocks.clear();
    // shrink_to_fit also gives back the room of the block list itself.
    m_blocks.shrink_to_fit();
}

qint64 ListViewModel::TextStore::memoryUsed() const
{
    // Counts the block list's own slots plus each block's reserved room, not just the bytes in
    // use.
    qint64 bytes = qint64(m_blocks.capacity() * sizeof(std::vector<char>));
    for (const std::vector<char>& block : m_blocks)
        bytes += qint64(block.capacity());
    return bytes;
}

// ---- ListViewModel

ListViewModel::ListViewModel(QObject* parent) : QAbstractTableModel(parent), m_cells(1) {}

ListViewModel::~ListViewModel() = default;

void ListViewModel::addHeader(const Header& header)
{
    const int column = static_cast<int>(m_headers.size());
    // Column 0 always exists (columnCount is at least 1), so the first header only relabels it and
    // later ones insert a column; during a fill nothing is announced, as the closing reset covers
    // it.
    if (column > 0 && !m_filling)
        beginInsertColumns(QModelIndex(), column, column);
    m_headers.push_back(header);
    if (column > 0 && !m_filling)
        endInsertColumns();
    else if (!m_filling)
        emit headerDataChanged(Qt::Horizontal, 0, 0);
}

void ListViewModel::clearHeaders()
{
    beginResetModel();
    m_headers.clear();
    // Keeps the item texts of column 0 and drops the handles of the sub-item columns; their texts
    // stay in the store until clearRows.
    m_cells.resize(1);
    endResetModel();
}

void ListViewModel::setHeaderWidth(int column, int widthTwips)
{
    // at() throws std::out_of_range for a column without a header.
    m_headers.at(static_cast<size_t>(column)).widthTwips = widthTwips;
}

int ListViewModel::imageIndex(const QString& imageKey)
{
    // Linear search over the names seen so far; an unseen name is appended, so an index stays
    // valid until clearRows.
    qsizetype index = m_imageNames.indexOf(imageKey);
    if (index < 0) {
        m_imageNames.append(imageKey);
        index = m_imageNames.size() - 1;
    }
    return int(index);
}

int ListViewModel::addRow(const QString& key, const QString& text, const QString& imageKey)
{
    // The UTF-8 buffers outlive the call, so the views handed on stay valid.
    QByteArray keyBytes, textBytes;
    return addRowUtf8(utf8Of(key, keyBytes), utf8Of(text, textBytes), imageIndex(imageKey));
}

int ListViewModel::addRowUtf8(QByteArrayView key, QByteArrayView text, int image)
{
    // An empty key is neither checked nor indexed: the row gets key handle 0.
    if (key.isEmpty())
        return appendRow(0, text, image);
    // findKeyUtf8 also sees numbered keys; the throw comes before anything is appended.
    if (findKeyUtf8(key) >= 0)
        throw controls::duplicateKey();
    const int row = appendRow(m_store.add(key), text, image);
    // After appendRow, so m_keys already holds the row's handle when a table growth rebuilds from
    // it.
    insertKey(row, key);
    return row;
}

void ListViewModel::beginNumberedKeys(QByteArrayView suffix)
{
    // Stores the old numbering's keys first; this also sets first and end to count(), so the new
    // numbering starts at the next row.
    storeNumberedKeys();
    m_numbering.suffix = suffix.toByteArray();
    m_numbering.firstNumber = 0;
}

int ListViewModel::addNumberedRowUtf8(QByteArrayView keyName, QByteArrayView text, int image)
{
    // A row added since the last numbered one breaks the count from `first`: the numbered rows so far
    // keep their keys stored.
    if (m_numbering.end != count())
        storeNumberedKeys();
    // Example: firstNumber 3, first 4 and end 6 give number 5.
    const int number = m_numbering.firstNumber + (m_numbering.end - m_numbering.first);
    QByteArray key;
    // Other keys in the list could equal this one; numbered keys alone cannot.
    if (m_keyCount > 0) {
        appendNumberedKey(key, keyName, number);
        if (findStoredKey(key) >= 0)
            throw controls::duplicateKey();
    }
    uint64_t keyHandle = 0;
    // A key equal to the text is made from the text when asked; any other key is stored, though
    // not put in the table, and is found through findNumbered.
    if (keyName != text) {
        if (key.isEmpty())
            appendNumberedKey(key, keyName, number);
        keyHandle = m_store.add(key);
    }
    const int row = appendRow(keyHandle, text, image);
    // Extends the numbered range to take in this row.
    ++m_numbering.end;
    return row;
}

int ListViewModel::appendRow(uint64_t keyHandle, QByteArrayView text, int image)
{
    const int row = count();
    // Inside a fill the closing reset stands in for the per-row signals.
    if (!m_filling)
        beginInsertRows(QModelIndex(), row, row);
    // The image goes first: count() and storeKey size their arrays by m_imageOfRow.
    m_imageOfRow.push_back(uint16_t(image));
    // After a sort a new row's place equals its row, count() before the push.
    if (!m_addedAs.empty())
        m_addedAs.push_back(uint32_t(row));
    // m_keys stays empty until some row has a key; once it exists every new row needs its slot,
    // even with handle 0.
    if (keyHandle != 0 || !m_keys.empty())
        storeKey(row, keyHandle);
    setCell(row, 0, text);
    if (!m_filling)
        endInsertRows();
    return row;
}

void ListViewModel::setText(int row, int column, const QString& text)
{
    QByteArray bytes;
    setTextUtf8(row, column, utf8Of(text, bytes));
}

void ListViewModel::setTextUtf8(int row, int column, QByteArrayView text)
{
    // A column past the headers is accepted: its text is kept but no view is told.
    if (row < 0 || row >= count() || column < 0)
        throw controls::elementNotFound();
    // A numbered key made from the item text keeps its text.
    if (column == 0 && isNumbered(row) && (m_keys.empty() || m_keys[size_t(row)] == 0)) {
        QByteArray key;
        storeKey(row, m_store.add(keyUtf8(row, key)));
    }
    setCell(row, column, text);
    if (!m_filling && column < columnCount())
        emit dataChanged(index(row, column), index(row, column));
}

void ListViewModel::setCell(int row, int column, QByteArrayView text)
{
    if (static_cast<size_t>(column) >= m_cells.size())
        m_cells.resize(static_cast<size_t>(column) + 1);
    RowArray<uint64_t>& cells = m_cells[static_cast<size_t>(column)];
    uint64_t handle = 0;
    if (!text.isEmpty()) {
        // Only the row directly above is compared; equal texts share one handle, so a column of
        // repeats costs one copy.
        const uint64_t above = row > 0 && static_cast<size_t>(row - 1) < cells.size() ? cells[size_t(row - 1)] : 0;
        handle = above != 0 && m_store.view(above) == text ? above : m_store.add(text);
    }
    if (cells.size() <= static_cast<size_t>(row)) {
        // Reserving to the image array's capacity keeps every column growing in step with the
        // rows.
        if (cells.capacity() < m_imageOfRow.capacity())
            cells.reserve(m_imageOfRow.capacity());
        // Rows above without this column stay unset; a fill appends, so the cell goes on the end.
        if (cells.size() < static_cast<size_t>(row))
            cells.resize(static_cast<size_t>(row), 0);
        cells.push_back(handle);
        return;
    }
    // A cell already there is replaced; the old text stays in the store.
    cells[static_cast<size_t>(row)] = handle;
}

void ListViewModel::rowsUtf8(const int* rows, int count, int columns, QByteArrayView* cells) const
{
    // A column at a time: copy and export read a million rows this way.
    for (int column = 0; column < columns; ++column) {
        const uint64_t* handles = nullptr;
        size_t size = 0;
        if (size_t(column) < m_cells.size()) {
            // Handles are fetched once per column; a column shorter than the rows gives empty
            // views past its end.
            handles = m_cells[size_t(column)].data();
            size = m_cells[size_t(column)].size();
        }
        for (int i = 0; i < count; ++i) {
            const auto row = size_t(rows[i]); // a row below 0 is past the end here
            // Output cell i of a column sits at i * columns + column: row index 2 of 3 columns,
            // column 1, lands at 7.
            cells[size_t(i) * size_t(columns) + size_t(column)] =
                row < size ? m_store.view(handles[row]) : QByteArrayView();
        }
    }
}

QString ListViewModel::text(int row, int column) const
{
    // An unset cell has handle 0, which views as empty, so this gives an empty string.
    return QString::fromUtf8(m_store.view(cellHandle(row, column)));
}

QString ListViewModel::key(int row) const
{
    (void)m_imageOfRow.at(static_cast<size_t>(row)); // a row that is not there is an error
    QByteArray buffer;
    // keyUtf8 does no bounds check of its own, hence the at() above.
    return QString::fromUtf8(keyUtf8(row, buffer));
}

QString ListViewModel::imageKey(int row) const
{
    // value() returns an empty string for an index past the names.
    return m_imageNames.value(m_imageOfRow.at(static_cast<size_t>(row)));
}

bool ListViewModel::isNumbered(int row) const
{
    // Goes by the place in adding order, so a row stays numbered after a sort.
    const int place = addedAs(row);
    return place >= m_numbering.first && place < m_numbering.end;
}

QByteArrayView ListViewModel::keyUtf8(int row, QByteArray& buffer) const
{
    // A stored key wins, including a numbered key that has been stored.
    if (!m_keys.empty() && m_keys[size_t(row)] != 0)
        return m_store.view(m_keys[size_t(row)]);
    if (!isNumbered(row))
        return {};
    buffer.clear();
    // Example: place 12 with first 10 and firstNumber 40 builds the item text, the suffix and 42.
    appendNumberedKey(buffer, m_store.view(cellHandle(row, 0)),
                      m_numbering.firstNumber + addedAs(row) - m_numbering.first);
    return buffer;
}

void ListViewModel::appendNumberedKey(QByteArray& out, QByteArrayView keyName, int number) const
{
    char digits[12];
    char* end = digits + sizeof digits;
    char* start = end;
    // Writes digits backwards from the end; the first pass always runs, so 0 gives a single 0, and
    // twelve chars hold any 32-bit unsigned value.
    for (unsigned value = unsigned(number); start == end || value != 0; value /= 10)
        *--start = char('0' + value % 10);
    out.append(keyName).append(m_numbering.suffix).append(start, end - start);
}

int ListViewModel::findNumbered(QByteArrayView key) const
{
    // The number is the key's trailing digits, written without leading zeros.
    qsizetype digits = key.size();
    while (digits > 0 && key[digits - 1] >= '0' && key[digits - 1] <= '9')
        --digits;
    const qsizetype length = key.size() - digits;
    // Rejects a key with no trailing digits, more than nine (so toInt cannot overflow), a leading
    // zero that appendNumberedKey never writes, or a wrong suffix.
    if (m_numbering.first == m_numbering.end || length == 0 || length > 9 || (length > 1 && key[digits] == '0') ||
        !key.first(digits).endsWith(m_numbering.suffix))
        return -1;
    const int number = key.sliced(digits).toInt();
    // Example: first 10, firstNumber 40 and a key ending in 42 give place 12.
    const int place = m_numbering.first + number - m_numbering.firstNumber;
    if (place < m_numbering.first || place >= m_numbering.end)
        return -1;
    const int row = rowAddedAs(place);
    QByteArray buffer;
    // Only the suffix and number were checked, so the whole key is rebuilt and compared.
    return keyUtf8(row, buffer) == key ? row : -1;
}

int ListViewModel::rowAddedAs(int place) const
{
    if (m_addedAs.empty())
        return place;
    // After a sort this is a linear search over all places.
    return int(std::find(m_addedAs.begin(), m_addedAs.end(), uint32_t(place)) - m_addedAs.begin());
}

void ListViewModel::storeNumberedKeys()
{
    const int numbered = m_numbering.end - m_numbering.first;
    if (numbered > 0) {
        QByteArray buffer;
        for (int row = 0; row < count(); ++row) {
            // Must run before first and end move, since afterwards keyUtf8 can no longer build
            // these keys; rows whose key is already stored are skipped.
            if (isNumbered(row) && (m_keys.empty() || m_keys[size_t(row)] == 0))
                storeKey(row, m_store.add(keyUtf8(row, buffer)));
        }
    }
    m_numbering.firstNumber += numbered;
    // No row is numbered now, so rebuildKeyTable takes in every stored key.
    m_numbering.first = m_numbering.end = count();
    if (numbered > 0) {
        // Every stored key now goes into the table.
        size_t size = std::max<size_t>(64, m_keyTable.size());
        // Doubles from at least 64 until the table is at most half full, keeping a power of two
        // for the masks: 40 keys and 30 numbered need 140, so 64 becomes 256.
        while ((m_keyCount + size_t(numbered)) * 2 > size)
            size *= 2;
        m_keyTable.assign(size, 0);
        rebuildKeyTable();
    }
}

void ListViewModel::storeKey(int row, uint64_t handle)
{
    // Creates m_keys on first use with a zero for every existing row.
    if (m_keys.size() < m_imageOfRow.size()) {
        m_keys.reserve(m_imageOfRow.capacity());
        m_keys.resize(m_imageOfRow.size(), 0);
    }
    m_keys[size_t(row)] = handle;
}

int ListViewModel::findKey(const QString& key) const
{
    // An empty key is no key, as in addRowUtf8.
    if (key.isEmpty())
        return -1;
    const QByteArray bytes = key.toUtf8();
    return findKeyUtf8(bytes);
}

int ListViewModel::findKeyUtf8(QByteArrayView key) const
{
    const int stored = findStoredKey(key);
    // Plain keys and stored numbered keys come from the table; the current numbering's rows from
    // their number.
    return stored >= 0 ? stored : findNumbered(key);
}

int ListViewModel::findStoredKey(QByteArrayView key) const
{
    if (m_keyTable.empty())
        return -1;
    const size_t hash = hashOf(key);
    const uint64_t tag = keyEntry(hash, -1);
    const size_t mask = m_keyTable.size() - 1;
    // Linear probing; the loop ends because the table is kept at most half full, so a free slot
    // always follows.
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const uint64_t entry = m_keyTable[i];
        if (entry == 0)
            return -1;
        const size_t row = size_t(uint32_t(entry)) - 1;
        // The hash tags are compared first; the stored key is read only when they agree.
        if ((entry & ~uint64_t(0xffffffff)) == tag && m_store.view(m_keys[row]) == key)
            return int(row);
    }
}

uint64_t ListViewModel::keyEntry(size_t hash, int row)
{
    // The low half holds row + 1 so row 0 is not taken for a free slot; row -1 leaves the low half
    // empty, which makes the lookup tag.
    return (uint64_t(uint32_t(hash >> 7)) << 32) | uint64_t(uint32_t(row + 1));
}

void ListViewModel::insertKey(int row, QByteArrayView key)
{
    if (m_keyTable.empty())
        m_keyTable.assign(64, 0);
    const size_t hash = hashOf(key);
    const size_t mask = m_keyTable.size() - 1;
    size_t i = hash & mask;
    while (m_keyTable[i] != 0)
        i = (i + 1) & mask;
    m_keyTable[i] = keyEntry(hash, row);
    // Example: the 33rd key makes 66 > 64 and doubles the table to 128.
    if (++m_keyCount * 2 > m_keyTable.size())
        growKeyTable();
}

void ListViewModel::growKeyTable()
{
    m_keyTable.assign(m_keyTable.size() * 2, 0);
    // Rebuilding from m_keys includes the key just inserted, whose handle is already stored.
    rebuildKeyTable();
}

void ListViewModel::rebuildKeyTable()
{
    std::fill(m_keyTable.begin(), m_keyTable.end(), 0);
    m_keyCount = 0;
    if (m_keyTable.empty())
        return;
    const size_t mask = m_keyTable.size() - 1;
    for (size_t row = 0; row < m_keys.size(); ++row) {
        // Numbered rows are found by their number.
        if (m_keys[row] == 0 || isNumbered(int(row)))
            continue;
        const size_t hash = hashOf(m_store.view(m_keys[row]));
        size_t i = hash & mask;
        while (m_keyTable[i] != 0)
            i = (i + 1) & mask;
        m_keyTable[i] = keyEntry(hash, int(row));
        ++m_keyCount;
    }
}

void ListViewModel::clearRows()
{
    beginResetModel();
    // Assigned empty vectors rather than `{}`, which would keep their room.
    m_imageOfRow = RowArray<uint16_t>();
    for (RowArray<uint64_t>& cells : m_cells)
        cells = RowArray<uint64_t>();
    m_keys = std::vector<uint64_t>();
    m_addedAs = std::vector<uint32_t>();
    // Numbering restarts at number 0 with no suffix.
    m_numbering = {};
    m_store.clear();
    m_keyTable = std::vector<uint64_t>();
    m_keyCount = 0;
    // Image names go too; the headers stay.
    m_imageNames.clear();
    endResetModel();
}

void ListViewModel::beginFill()
{
    // Fills nest; only the outermost pair resets the model.
    if (m_filling++ == 0)
        beginResetModel();
}

void ListViewModel::endFill()
{
    if (--m_filling == 0)
        endResetModel();
}

void ListViewModel::sortRows(int column, Qt::SortOrder order, std::vector<int>& permutation)
{
    const size_t rows = m_imageOfRow.size();
    permutation.resize(rows);
    std::iota(permutation.begin(), permutation.end(), 0);
    // Texts are copied out first, so the comparator reads no store.
    std::vector<QString> texts(rows);
    for (size_t row = 0; row < rows; ++row)
        texts[row] = text(int(row), column);
    std::stable_sort(permutation.begin(), permutation.end(), [&](int a, int b) {
        const int compared = texts[size_t(a)].compare(texts[size_t(b)], Qt::CaseInsensitive);
        // Descending uses compared > 0 rather than reversing the result, so equal texts keep their
        // order either way.
        return order == Qt::AscendingOrder ? compared < 0 : compared > 0;
    });
    beginResetModel();
    // Places are recorded as the identity before permuting, so each row remembers where it was
    // added.
    if (m_addedAs.empty()) {
        m_addedAs.resize(rows);
        std::iota(m_addedAs.begin(), m_addedAs.end(), 0);
    }
    auto apply = [&permutation](auto& values) {
        // m_keys may still be empty and is left so.
        if (values.empty())
            return;
        // A sub-item column shorter than the rows is first brought to the row count, so every old
        // row can be read.
        values.resize(permutation.size());
        std::remove_reference_t<decltype(values)> sorted(values.size());
        for (size_t i = 0; i < permutation.size(); ++i)
            sorted[i] = values[static_cast<size_t>(permutation[i])];
        values.swap(sorted);
    };
    apply(m_imageOfRow);
    apply(m_addedAs);
    apply(m_keys);
    for (RowArray<uint64_t>& cells : m_cells)
        apply(cells);
    // Table entries hold row numbers, which the sort changed.
    rebuildKeyTable();
    endResetModel();
}

qint64 ListViewModel::memoryUsed() const
{
    qint64 bytes = m_store.memoryUsed();
    // Capacities, not sizes, to match what is held.
    bytes += qint64(m_imageOfRow.capacity() * sizeof(uint16_t) + m_keys.capacity() * sizeof(uint64_t) +
                    m_addedAs.capacity() * sizeof(uint32_t) + m_keyTable.capacity() * sizeof(uint64_t));
    for (const RowArray<uint64_t>& cells : m_cells)
        bytes += qint64(cells.capacity() * sizeof(uint64_t));
    return bytes;
}

int ListViewModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: no row has children.
    return parent.isValid() ? 0 : count();
}

int ListViewModel::columnCount(const QModelIndex& parent) const
{
    // At least one column, so item texts show with no headers.
    return parent.isValid() ? 0 : std::max(1, static_cast<int>(m_headers.size()));
}

QVariant ListViewModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    if (role == Qt::DisplayRole)
        return text(index.row(), index.column());
    // Icons only in column 0, and only with an image list set and a row that has an image key.
    if (role == Qt::DecorationRole && index.column() == 0 && m_images) {
        const QString imageKey = this->imageKey(index.row());
        if (!imageKey.isEmpty())
            return m_images->icon(imageKey);
    }
    return QVariant();
}

QVariant ListViewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The size_t cast also turns a negative section away.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && static_cast<size_t>(section) < m_headers.size())
        return m_headers[static_cast<size_t>(section)].text;
    return QVariant();
}
