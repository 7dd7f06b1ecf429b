#include "ListViewModel.h"

#include "ControlErrors.h"
#include "ImageList.h"

#include <algorithm>
#include <numeric>

ListViewModel::ListViewModel(QObject* parent) : QAbstractTableModel(parent), m_texts(1) {}

void ListViewModel::addHeader(const Header& header)
{
    const int column = static_cast<int>(m_headers.size());
    if (column > 0)
        beginInsertColumns(QModelIndex(), column, column);
    m_headers.push_back(header);
    if (column > 0)
        endInsertColumns();
    else
        emit headerDataChanged(Qt::Horizontal, 0, 0);
}

void ListViewModel::clearHeaders()
{
    beginResetModel();
    m_headers.clear();
    m_texts.resize(1);
    endResetModel();
}

void ListViewModel::setHeaderWidth(int column, int widthTwips)
{
    m_headers.at(static_cast<size_t>(column)).widthTwips = widthTwips;
}

int ListViewModel::addRow(const QString& key, const QString& text, const QString& imageKey)
{
    if (!key.isEmpty() && m_rowOfKey.contains(key))
        throw controls::duplicateKey();
    const int row = count();
    if (!m_filling)
        beginInsertRows(QModelIndex(), row, row);
    m_keys.push_back(key);
    m_imageKeys.push_back(imageKey);
    m_texts[0].push_back(text);
    if (!key.isEmpty())
        m_rowOfKey.insert(key, row);
    if (!m_filling)
        endInsertRows();
    return row;
}

void ListViewModel::setText(int row, int column, const QString& text)
{
    if (row < 0 || row >= count() || column < 0)
        throw controls::elementNotFound();
    if (static_cast<size_t>(column) >= m_texts.size())
        m_texts.resize(static_cast<size_t>(column) + 1);
    std::vector<QString>& texts = m_texts[static_cast<size_t>(column)];
    if (texts.size() < m_keys.size())
        texts.resize(m_keys.size());
    texts[static_cast<size_t>(row)] = text;
    if (!m_filling && column < columnCount())
        emit dataChanged(index(row, column), index(row, column));
}

QString ListViewModel::text(int row, int column) const
{
    if (column < 0 || static_cast<size_t>(column) >= m_texts.size())
        return QString();
    const std::vector<QString>& texts = m_texts[static_cast<size_t>(column)];
    return static_cast<size_t>(row) < texts.size() ? texts[static_cast<size_t>(row)] : QString();
}

void ListViewModel::clearRows()
{
    beginResetModel();
    m_keys.clear();
    m_imageKeys.clear();
    for (std::vector<QString>& texts : m_texts)
        texts.clear();
    m_rowOfKey.clear();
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
    permutation.resize(m_keys.size());
    std::iota(permutation.begin(), permutation.end(), 0);
    std::stable_sort(permutation.begin(), permutation.end(), [&](int a, int b) {
        const int compared = text(a, column).compare(text(b, column), Qt::CaseInsensitive);
        return order == Qt::AscendingOrder ? compared < 0 : compared > 0;
    });
    beginResetModel();
    auto apply = [&permutation](std::vector<QString>& values) {
        if (values.empty())
            return;
        values.resize(permutation.size());
        std::vector<QString> sorted(values.size());
        for (size_t i = 0; i < permutation.size(); ++i)
            sorted[i] = std::move(values[static_cast<size_t>(permutation[i])]);
        values.swap(sorted);
    };
    apply(m_keys);
    apply(m_imageKeys);
    for (std::vector<QString>& texts : m_texts)
        apply(texts);
    m_rowOfKey.clear();
    for (int row = 0; row < count(); ++row) {
        if (!m_keys[static_cast<size_t>(row)].isEmpty())
            m_rowOfKey.insert(m_keys[static_cast<size_t>(row)], row);
    }
    endResetModel();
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
        const QString& imageKey = m_imageKeys[static_cast<size_t>(index.row())];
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
