#pragma once

#include <QAbstractTableModel>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

class ImageList;

// The rows of a list view as plain columns of texts: no object per row, so a million rows stay cheap.
// Column 0 holds the item texts, column i the sub-item i texts. Texts are kept as UTF-8 in large
// shared blocks, one small handle per cell, so the list costs little more than its text.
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
    // The same text as UTF-8, valid until the rows change; empty for an unset cell.
    QByteArrayView textUtf8(int row, int column) const { return m_store.view(cellHandle(row, column)); }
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
    // Reserves room for `rows` more rows.
    void reserveRows(int rows);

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
    // UTF-8 texts in blocks that never move; a cell is a 64-bit handle (block, offset, length).
    class TextStore
    {
    public:
        uint64_t add(QByteArrayView text);
        QByteArrayView view(uint64_t handle) const;
        void clear();
        qint64 memoryUsed() const;

    private:
        std::vector<std::vector<char>> m_blocks;
    };

    uint64_t cellHandle(int row, int column) const;
    void setCell(int row, int column, uint64_t handle);
    // Open addressing table by key: each slot holds row + 1 in its low half and 32 bits of the key's
    // hash in its high half, so a probe rarely has to read a stored key; 0 marks a free slot.
    int findKeyUtf8(QByteArrayView key, size_t* slot = nullptr, size_t* hash = nullptr) const;
    static uint64_t keyEntry(size_t hash, int row);
    void growKeyTable();
    void rebuildKeyTable();

    std::vector<Header> m_headers;
    TextStore m_store;
    std::vector<uint64_t> m_keys;
    std::vector<uint16_t> m_imageOfRow;
    QStringList m_imageNames;
    std::vector<std::vector<uint64_t>> m_cells; // per column; sub-item columns grow when first set
    std::vector<uint64_t> m_keyTable;
    size_t m_keyCount = 0;
    const ImageList* m_images = nullptr;
    int m_filling = 0;
};
