#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QString>
#include <vector>

class ImageList;

// The rows of a list view as plain columns of texts: no object per row, so a million rows stay cheap.
// Column 0 holds the item texts, column i the sub-item i texts.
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

    void setImageList(const ImageList* images) { m_images = images; }

    void addHeader(const Header& header);
    void clearHeaders();
    const std::vector<Header>& headers() const { return m_headers; }
    void setHeaderWidth(int column, int widthTwips);

    // Appends a row; a key already used is an error (35602). Returns the row.
    int addRow(const QString& key, const QString& text, const QString& imageKey);
    void setText(int row, int column, const QString& text);
    QString text(int row, int column) const;
    const QString& key(int row) const { return m_keys.at(static_cast<size_t>(row)); }
    const QString& imageKey(int row) const { return m_imageKeys.at(static_cast<size_t>(row)); }
    int findKey(const QString& key) const { return m_rowOfKey.value(key, -1); }
    int count() const { return static_cast<int>(m_keys.size()); }
    void clearRows();

    // Adds of many rows between these two announce one reset instead of one insert per row.
    void beginFill();
    void endFill();

    // Stable sort of the rows by the text of `column`, without regard to case. `permutation` receives
    // the old row of each new row.
    void sortRows(int column, Qt::SortOrder order, std::vector<int>& permutation);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::vector<Header> m_headers;
    std::vector<QString> m_keys;
    std::vector<QString> m_imageKeys;
    std::vector<std::vector<QString>> m_texts; // per column; sub-item columns grow when first set
    QHash<QString, int> m_rowOfKey;
    const ImageList* m_images = nullptr;
    int m_filling = 0;
};
