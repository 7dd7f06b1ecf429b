#pragma once

#include "LargeArray.h"

#include <QAbstractTableModel>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

class ImageList;

// The rows of a list view as plain columns of texts: no object per row, so a million rows stay cheap.
// Column 0 holds the item texts, column i the sub-item i texts. Texts are kept as UTF-8 in large
// shared blocks, one small handle per cell, and a cell that repeats the one above shares its text,
// so the list costs little more than its text.
class ListViewModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    struct Header
    {
        QString text;
        int widthTwips = 1440;
    };

    explicit ListViewModel(QObject* parent = nullptr);
    ~ListViewModel() override;

    void setImageList(const ImageList* images) { m_images = images; }

    void addHeader(const Header& header);
    void clearHeaders();
    const std::vector<Header>& headers() const { return m_headers; }
    void setHeaderWidth(int column, int widthTwips);

    // Appends a row; a key already used is an error (35602). Returns the row.
    int addRow(const QString& key, const QString& text, const QString& imageKey);
    void setText(int row, int column, const QString& text);
    QString text(int row, int column) const;
    // The texts of columns 0 to `columns` - 1 of `count` rows as UTF-8 into `cells`, a row's cells
    // after the row before, valid until the rows change; empty for an unset cell.
    void rowsUtf8(const int* rows, int count, int columns, QByteArrayView* cells) const;
    QString key(int row) const;
    QString imageKey(int row) const;
    int findKey(const QString& key) const;
    int count() const { return static_cast<int>(m_imageOfRow.size()); }
    void clearRows();

    // Bulk appending straight from UTF-8 sources (database rows), without building a QString per
    // cell. `image` comes from imageIndex(). The same rules as addRow and setText apply.
    int imageIndex(const QString& imageKey);
    int addRowUtf8(QByteArrayView key, QByteArrayView text, int image);
    void setTextUtf8(int row, int column, QByteArrayView text);

    // Numbered rows: each row added by addNumberedRowUtf8 after beginNumberedKeys has the key
    // `keyName` + `suffix` + its number (0 for the first such row, counting every such row since).
    // `suffix` ends in a character that is not a digit, so such keys cannot repeat: they are neither
    // checked against each other nor stored, but made from the row's text when `keyName` is that
    // text. A new numbering stores the keys of the old one.
    void beginNumberedKeys(QByteArrayView suffix);
    int addNumberedRowUtf8(QByteArrayView keyName, QByteArrayView text, int image);

    // Adds of many rows between these two announce one reset instead of one insert per row.
    void beginFill();
    void endFill();

    // Stable sort of the rows by the text of `column`, without regard to case. `permutation` receives
    // the old row of each new row.
    void sortRows(int column, Qt::SortOrder order, std::vector<int>& permutation);

    // Bytes held for the rows (texts, handles, key index), for measurements.
    qint64 memoryUsed() const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    // The arrays that grow with the rows: they double as they grow without copying the rows so far.
    template <typename T> using RowArray = LargeArray<T>;

    // UTF-8 texts in blocks that never move; a text is a 64-bit handle (block, offset, length).
    class TextStore
    {
    public:
        // A handle: block (24 bits), offset in the block (18 bits), length (22 bits).
        static constexpr int OffsetBits = 18;
        static constexpr int LengthBits = 22;
        static constexpr size_t BlockSize = size_t(1) << OffsetBits;
        static constexpr size_t MaxLength = (size_t(1) << LengthBits) - 1;

        uint64_t add(QByteArrayView text);
        QByteArrayView view(uint64_t handle) const
        {
            const size_t length = size_t(handle & MaxLength);
            if (length == 0)
                return {};
            const size_t offset = size_t((handle >> LengthBits) & (BlockSize - 1));
            return QByteArrayView(m_blocks[size_t(handle >> (OffsetBits + LengthBits))].data() + offset,
                                  qsizetype(length));
        }
        void clear();
        qint64 memoryUsed() const;

    private:
        static uint64_t makeHandle(size_t block, size_t offset, size_t length);

        std::vector<std::vector<char>> m_blocks;
    };

    // The rows added by addNumberedRowUtf8 since beginNumberedKeys, as places in the order of adding.
    struct Numbering
    {
        QByteArray suffix;
        int first = 0;       // place of the first numbered row
        int end = 0;         // place after the last one
        int firstNumber = 0; // number of the row at `first`
    };

    uint64_t cellHandle(int row, int column) const
    {
        if (row < 0 || column < 0 || static_cast<size_t>(column) >= m_cells.size())
            return 0;
        const RowArray<uint64_t>& cells = m_cells[static_cast<size_t>(column)];
        return static_cast<size_t>(row) < cells.size() ? cells[static_cast<size_t>(row)] : 0;
    }
    // Stores `text` as the cell's text; a cell equal to the one above shares its text.
    void setCell(int row, int column, QByteArrayView text);
    int appendRow(uint64_t keyHandle, QByteArrayView text, int image);
    // The place in the order of adding of the row now at `row`.
    int addedAs(int row) const { return m_addedAs.empty() ? row : int(m_addedAs[size_t(row)]); }
    bool isNumbered(int row) const;
    // The key of `row` as UTF-8, built in `buffer` where the row's key is not stored.
    QByteArrayView keyUtf8(int row, QByteArray& buffer) const;
    void appendNumberedKey(QByteArray& out, QByteArrayView keyName, int number) const;
    // The numbered row of `key`, or -1.
    int findNumbered(QByteArrayView key) const;
    // Stores the keys of the numbered rows so far; the count goes on after them.
    void storeNumberedKeys();
    void storeKey(int row, uint64_t handle);
    // The row now at place `place` in the order of adding.
    int rowAddedAs(int place) const;

    // Open addressing table of the stored keys of rows that are not numbered: each slot holds row + 1
    // in its low half and 32 bits of the key's hash in its high half, so a probe rarely has to read a
    // stored key; 0 marks a free slot. Empty until such a key is stored.
    int findKeyUtf8(QByteArrayView key) const;
    int findStoredKey(QByteArrayView key) const;
    static uint64_t keyEntry(size_t hash, int row);
    void insertKey(int row, QByteArrayView key);
    void growKeyTable();
    void rebuildKeyTable();

    std::vector<Header> m_headers;
    TextStore m_store;
    RowArray<uint16_t> m_imageOfRow;
    QStringList m_imageNames;
    std::vector<RowArray<uint64_t>> m_cells; // per column; sub-item columns grow when first set
    std::vector<uint64_t> m_keys;            // stored keys by row; empty while no row has one
    std::vector<uint32_t> m_addedAs;         // empty until the rows are sorted
    Numbering m_numbering;
    std::vector<uint64_t> m_keyTable;
    size_t m_keyCount = 0;
    const ImageList* m_images = nullptr;
    int m_filling = 0;
};
