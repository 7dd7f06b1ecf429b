/*
 * Keeps a tree's nodes in one vector, numbered as added, and serves them to views through
 * QAbstractItemModel. Each index carries its node number as internal id, and each node keeps its
 * parent and its row among its siblings, so index, parent and indexOf need no search. Keys go to a
 * hash for find, image keys to a shared list numbered from 1.
 */
#include "TreeViewModel.h"

#include "ControlErrors.h"
#include "ImageList.h"

// Image 0 is the empty key, so a node added with no image key gets 0 and data shows no icon.
TreeViewModel::TreeViewModel(QObject* parent) : QAbstractItemModel(parent), m_imageNames{QString()} {}

TreeViewModel::~TreeViewModel() = default;

int TreeViewModel::addNode(int parent, const QString& text, const QString& imageKey, const QString& key)
{
    const int node = count();
    if (!key.isEmpty()) {
        // One lookup both checks and claims the key.
        const qsizetype keys = m_byKey.size();
        // operator[] inserts the key when absent; an unchanged size means it was already there,
        // and the throw leaves the tree as it was.
        int& slot = m_byKey[key];
        if (m_byKey.size() == keys)
            throw controls::duplicateKey();
        slot = node;
        // Fills the nodes since the last keyed one with empty keys, so m_keys stays indexed by
        // node number.
        m_keys.resize(static_cast<size_t>(node));
        m_keys.push_back(key);
    }
    const std::vector<int>& siblings = parent < 0 ? m_topNodes : m_nodes[static_cast<size_t>(parent)].children;
    const int row = static_cast<int>(siblings.size());
    // Outside a fill each add announces its row; within one, endFill's reset covers them all.
    if (!m_filling)
        beginInsertRows(indexOf(parent), row, row);
    qsizetype image = m_imageNames.indexOf(imageKey);
    if (image < 0) {
        m_imageNames.append(imageKey);
        image = m_imageNames.size() - 1;
    }
    m_nodes.push_back(Node{text, {}, parent, row, static_cast<uint16_t>(image)});
    // The vector may have moved: look the siblings up again.
    (parent < 0 ? m_topNodes : m_nodes[static_cast<size_t>(parent)].children).push_back(node);
    if (!m_filling)
        endInsertRows();
    return node;
}

const QString& TreeViewModel::key(int node) const
{
    static const QString none;
    at(node); // the same range check as the node's other parts
    // Nodes past the last keyed one have no entry and give the empty string.
    return static_cast<size_t>(node) < m_keys.size() ? m_keys[static_cast<size_t>(node)] : none;
}

void TreeViewModel::reserve(int nodes)
{
    m_nodes.reserve(static_cast<size_t>(nodes));
    m_byKey.reserve(nodes);
}

void TreeViewModel::clear()
{
    beginResetModel();
    // Assigned empty vectors rather than `{}`, which would keep their room.
    m_nodes = std::vector<Node>();
    m_topNodes = std::vector<int>();
    m_keys = std::vector<QString>();
    m_byKey = {};
    m_imageNames = QStringList{QString()};
    endResetModel();
}

QModelIndex TreeViewModel::indexOf(int node) const
{
    return node < 0 ? QModelIndex() : createIndex(at(node).row, 0, quintptr(node));
}

void TreeViewModel::beginFill()
{
    // Counted, so nested fills reset the model only at the outermost pair.
    if (m_filling++ == 0)
        beginResetModel();
}

void TreeViewModel::endFill()
{
    if (--m_filling == 0)
        endResetModel();
}

const std::vector<int>& TreeViewModel::childrenOfIndex(const QModelIndex& parent) const
{
    return parent.isValid() ? at(nodeOf(parent)).children : m_topNodes;
}

QModelIndex TreeViewModel::index(int row, int column, const QModelIndex& parent) const
{
    const std::vector<int>& children = childrenOfIndex(parent);
    if (column != 0 || row < 0 || static_cast<size_t>(row) >= children.size())
        return QModelIndex();
    return createIndex(row, 0, quintptr(children[static_cast<size_t>(row)]));
}

QModelIndex TreeViewModel::parent(const QModelIndex& child) const
{
    return child.isValid() ? indexOf(at(nodeOf(child)).parent) : QModelIndex();
}

int TreeViewModel::rowCount(const QModelIndex& parent) const
{
    // Only column 0 has children, as Qt asks of tree models.
    return parent.column() > 0 ? 0 : static_cast<int>(childrenOfIndex(parent).size());
}

int TreeViewModel::columnCount(const QModelIndex&) const
{
    return 1;
}

QVariant TreeViewModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const Node& node = at(nodeOf(index));
    if (role == Qt::DisplayRole)
        return node.text;
    if (role == Qt::DecorationRole && m_images && node.image != 0)
        return m_images->icon(m_imageNames.at(node.image));
    return QVariant();
}
