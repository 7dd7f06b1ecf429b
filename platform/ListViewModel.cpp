#include "ListViewModel.h"

#include "ControlErrors.h"
#include "ImageList.h"

#include <QHash>
#include <algorithm>
#include <cstring>
#include <numeric>

namespace {
// A handle: block (24 bits), offset in the block (18 bits), length (22 bits).
constexpr int OffsetBits = 18;
constexpr int LengthBits = 22;
constexpr size_t BlockSize = size_t(1) << OffsetBits;
constexpr size_t MaxLength = (size_t(1) << LengthBits) - 1;

uint64_t makeHandle(size_t block, size_t offset, size_t length)
{
    return (uint64_t(block) << (OffsetBits + LengthBits)) | (uint64_t(offset) << LengthBits) | uint64_t(length);
}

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

uint64_t ListViewModel::TextStore::add(QByteArrayView text)
{
    // Longer texts are cut; no inventory value comes near this.
    const size_t length = std::min(size_t(text.size()), MaxLength);
    if (length == 0)
        return 0;
    if (length > BlockSize) {
        // A text larger than a block gets a block of its own.
        m_blocks.emplace_back(text.data(), text.data() + length);
        return makeHandle(m_blocks.size() - 1, 0, length);
    }
    if (m_blocks.empty() || m_blocks.back().capacity() - m_blocks.back().size() < length ||
        m_blocks.back().capacity() > BlockSize) {
        m_blocks.emplace_back();
        m_blocks.back().reserve(BlockSize);
    }
    std::vector<char>& block = m_blocks.back();
    const size_t offset = block.size();
    block.insert(block.end(), text.data(), text.data() + length);
    return makeHandle(m_blocks.size() - 1, offset, length);
}

QByteArrayView ListViewModel::TextStore::view(uint64_t handle) const
{
    const size_t length = size_t(handle & MaxLength);
    if (length == 0)
        return {};
    const size_t offset = size_t((handle >> LengthBits) & (BlockSize - 1));
    const size_t block = size_t(handle >> (OffsetBits + LengthBits));
    return QByteArrayView(m_blocks[block].data() + offset, qsizetype(length));
}

void ListViewModel::TextStore::clear()
{
    m_blocks.clear();
    m_blocks.shrink_to_fit();
}

qint64 ListViewModel::TextStore::memoryUsed() const
{
    qint64 bytes = qint64(m_blocks.capacity() * sizeof(std::vector<char>));
    for (const std::vector<char>& block : m_blocks)
        bytes += qint64(block.capacity());
    return bytes;
}

// ---- ListViewModel

ListViewModel::ListViewModel(QObject* parent) : QAbstractTableModel(parent), m_cells(1), m_keyTable(64, 0) {}

ListViewModel::~ListViewModel() = default;

void ListViewModel::addHeader(const Header& header)
{
    const int column = static_cast<int>(m_headers.size());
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
    m_cells.resize(1);
    endResetModel();
}

void ListViewModel::setHeaderWidth(int column, int widthTwips)
{
    m_headers.at(static_cast<size_t>(column)).widthTwips = widthTwips;
}

int ListViewModel::imageIndex(const QString& imageKey)
{
    qsizetype index = m_imageNames.indexOf(imageKey);
    if (index < 0) {
        m_imageNames.append(imageKey);
        index = m_imageNames.size() - 1;
    }
    return int(index);
}

int ListViewModel::addRow(const QString& key, const QString& text, const QString& imageKey)
{
    QByteArray keyBytes, textBytes;
    return addRowUtf8(utf8Of(key, keyBytes), utf8Of(text, textBytes), imageIndex(imageKey));
}

int ListViewModel::addRowUtf8(QByteArrayView key, QByteArrayView text, int image)
{
    size_t slot = 0, hash = 0;
    if (!key.isEmpty() && findKeyUtf8(key, &slot, &hash) >= 0)
        throw controls::duplicateKey();
    const int row = count();
    if (!m_filling)
        beginInsertRows(QModelIndex(), row, row);
    m_keys.push_back(m_store.add(key));
    m_imageOfRow.push_back(uint16_t(image));
    m_cells[0].push_back(m_store.add(text));
    if (!key.isEmpty()) {
        m_keyTable[slot] = keyEntry(hash, row);
        if (++m_keyCount * 2 > m_keyTable.size())
            growKeyTable();
    }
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
    if (row < 0 || row >= count() || column < 0)
        throw controls::elementNotFound();
    setCell(row, column, m_store.add(text));
    if (!m_filling && column < columnCount())
        emit dataChanged(index(row, column), index(row, column));
}

void ListViewModel::setCell(int row, int column, uint64_t handle)
{
    if (static_cast<size_t>(column) >= m_cells.size())
        m_cells.resize(static_cast<size_t>(column) + 1);
    std::vector<uint64_t>& cells = m_cells[static_cast<size_t>(column)];
    if (cells.size() <= static_cast<size_t>(row)) {
        if (cells.capacity() < m_keys.capacity())
            cells.reserve(m_keys.capacity());
        cells.resize(static_cast<size_t>(row) + 1, 0);
    }
    cells[static_cast<size_t>(row)] = handle;
}

uint64_t ListViewModel::cellHandle(int row, int column) const
{
    if (row < 0 || column < 0 || static_cast<size_t>(column) >= m_cells.size())
        return 0;
    const std::vector<uint64_t>& cells = m_cells[static_cast<size_t>(column)];
    return static_cast<size_t>(row) < cells.size() ? cells[static_cast<size_t>(row)] : 0;
}

QString ListViewModel::text(int row, int column) const
{
    return QString::fromUtf8(m_store.view(cellHandle(row, column)));
}

QString ListViewModel::key(int row) const
{
    return QString::fromUtf8(m_store.view(m_keys.at(static_cast<size_t>(row))));
}

QString ListViewModel::imageKey(int row) const
{
    return m_imageNames.value(m_imageOfRow.at(static_cast<size_t>(row)));
}

int ListViewModel::findKey(const QString& key) const
{
    if (key.isEmpty())
        return -1;
    const QByteArray bytes = key.toUtf8();
    return findKeyUtf8(bytes);
}

int ListViewModel::findKeyUtf8(QByteArrayView key, size_t* slot, size_t* hashOut) const
{
    const size_t hash = hashOf(key);
    const uint64_t tag = keyEntry(hash, -1);
    if (hashOut)
        *hashOut = hash;
    const size_t mask = m_keyTable.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const uint64_t entry = m_keyTable[i];
        if (entry == 0) {
            if (slot)
                *slot = i;
            return -1;
        }
        const size_t row = size_t(uint32_t(entry)) - 1;
        if ((entry & ~uint64_t(0xffffffff)) == tag && m_store.view(m_keys[row]) == key)
            return int(row);
    }
}

uint64_t ListViewModel::keyEntry(size_t hash, int row)
{
    return (uint64_t(uint32_t(hash >> 7)) << 32) | uint64_t(uint32_t(row + 1));
}

void ListViewModel::growKeyTable()
{
    m_keyTable.assign(std::max<size_t>(64, m_keyTable.size() * 2), 0);
    rebuildKeyTable();
}

void ListViewModel::rebuildKeyTable()
{
    std::fill(m_keyTable.begin(), m_keyTable.end(), 0);
    m_keyCount = 0;
    const size_t mask = m_keyTable.size() - 1;
    for (size_t row = 0; row < m_keys.size(); ++row) {
        const QByteArrayView key = m_store.view(m_keys[row]);
        if (key.isEmpty())
            continue;
        const size_t hash = hashOf(key);
        size_t i = hash & mask;
        while (m_keyTable[i] != 0)
            i = (i + 1) & mask;
        m_keyTable[i] = keyEntry(hash, int(row));
        ++m_keyCount;
    }
}

void ListViewModel::reserveRows(int rows)
{
    const size_t wanted = m_keys.size() + size_t(std::max(rows, 0));
    m_keys.reserve(wanted);
    m_imageOfRow.reserve(wanted);
    for (std::vector<uint64_t>& cells : m_cells)
        cells.reserve(wanted);
}

void ListViewModel::clearRows()
{
    beginResetModel();
    m_keys = {};
    m_imageOfRow = {};
    for (std::vector<uint64_t>& cells : m_cells)
        cells = {};
    m_store.clear();
    m_keyTable.assign(64, 0);
    m_keyCount = 0;
    m_imageNames.clear();
    endResetModel();
}

void ListViewModel::beginFill()
{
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
    const size_t rows = m_keys.size();
    permutation.resize(rows);
    std::iota(permutation.begin(), permutation.end(), 0);
    std::vector<QString> texts(rows);
    for (size_t row = 0; row < rows; ++row)
        texts[row] = text(int(row), column);
    std::stable_sort(permutation.begin(), permutation.end(), [&](int a, int b) {
        const int compared = texts[size_t(a)].compare(texts[size_t(b)], Qt::CaseInsensitive);
        return order == Qt::AscendingOrder ? compared < 0 : compared > 0;
    });
    beginResetModel();
    auto apply = [&permutation](auto& values) {
        if (values.empty())
            return;
        values.resize(permutation.size());
        std::remove_reference_t<decltype(values)> sorted(values.size());
        for (size_t i = 0; i < permutation.size(); ++i)
            sorted[i] = values[static_cast<size_t>(permutation[i])];
        values.swap(sorted);
    };
    apply(m_keys);
    apply(m_imageOfRow);
    for (std::vector<uint64_t>& cells : m_cells)
        apply(cells);
    rebuildKeyTable();
    endResetModel();
}

qint64 ListViewModel::memoryUsed() const
{
    qint64 bytes = m_store.memoryUsed();
    bytes += qint64(m_keys.capacity() * sizeof(uint64_t) + m_imageOfRow.capacity() * sizeof(uint16_t));
    for (const std::vector<uint64_t>& cells : m_cells)
        bytes += qint64(cells.capacity() * sizeof(uint64_t));
    bytes += qint64(m_keyTable.capacity() * sizeof(uint64_t));
    return bytes;
}

int ListViewModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count();
}

int ListViewModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : std::max(1, static_cast<int>(m_headers.size()));
}

QVariant ListViewModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    if (role == Qt::DisplayRole)
        return text(index.row(), index.column());
    if (role == Qt::DecorationRole && index.column() == 0 && m_images) {
        const QString imageKey = this->imageKey(index.row());
        if (!imageKey.isEmpty())
            return m_images->icon(imageKey);
    }
    return QVariant();
}

QVariant ListViewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && static_cast<size_t>(section) < m_headers.size())
        return m_headers[static_cast<size_t>(section)].text;
    return QVariant();
}
