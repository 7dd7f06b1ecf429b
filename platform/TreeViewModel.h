#pragma once

#include <QAbstractItemModel>
#include <QHash>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

class ImageList;

// The nodes of a tree view as plain data: no object per node, so a tree of a hundred thousand nodes
// builds in a blink and the view asks only for the rows it shows. Nodes are numbered in the order
// they were added; a node's index carries its number.
class TreeViewModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    explicit TreeViewModel(QObject* parent = nullptr);
    ~TreeViewModel() override;

    void setImageList(const ImageList* images) { m_images = images; }

    // Appends a node under node `parent` (-1: a top node) and returns its number. A key already used
    // is an error (35602); an empty key makes a node that cannot be found.
    int addNode(int parent, const QString& text, const QString& imageKey, const QString& key);
    // Makes room for `nodes` nodes in all.
    void reserve(int nodes);
    void clear();
    int count() const { return static_cast<int>(m_nodes.size()); }

    // The node of `key`, or -1; an empty key finds nothing.
    int find(const QString& key) const { return key.isEmpty() ? -1 : m_byKey.value(key, -1); }
    const QString& key(int node) const;
    const QString& text(int node) const { return at(node).text; }
    QString imageKey(int node) const { return m_imageNames.value(at(node).image); }
    int parentOf(int node) const { return at(node).parent; }
    const std::vector<int>& childrenOf(int node) const { return at(node).children; }

    QModelIndex indexOf(int node) const;
    // The node of a valid index of this model.
    static int nodeOf(const QModelIndex& index) { return static_cast<int>(index.internalId()); }

    // Adds of many nodes between these two announce one reset instead of one insert per node.
    void beginFill();
    void endFill();

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    struct Node
    {
        QString text;
        std::vector<int> children;
        int parent = -1;
        int row = 0; // place among its parent's children
        uint16_t image = 0;
    };

    const Node& at(int node) const { return m_nodes.at(static_cast<size_t>(node)); }
    const std::vector<int>& childrenOfIndex(const QModelIndex& parent) const;

    std::vector<Node> m_nodes;
    std::vector<int> m_topNodes;
    // Keys by node number, as far as the last node with a key: a tree without keys keeps none.
    std::vector<QString> m_keys;
    QHash<QString, int> m_byKey;
    QStringList m_imageNames; // image keys by number; 0 is no image
    const ImageList* m_images = nullptr;
    int m_filling = 0;
};
