#pragma once

#include <QHash>
#include <QStringList>
#include <QWidget>

class ImageList;
class QTreeWidget;
class QTreeWidgetItem;

// The tree control: nodes found by their keys, in the order they were added.
class TreeView : public QWidget
{
    Q_OBJECT

public:
    explicit TreeView(QWidget* parent = nullptr);

    void setImageList(const ImageList* images) { m_images = images; }

    // Adds a node under `parentKey` (empty: a top node). A key already used is an error (35602), an
    // unknown parent too (35601). An empty key makes a node that cannot be found by key.
    void addNode(const QString& parentKey, const QString& key, const QString& text,
                 const QString& imageKey = QString());
    void clear();
    int count() const { return static_cast<int>(m_order.size()); }
    bool contains(const QString& key) const { return m_nodes.contains(key); }
    // Keys of every keyed node in the order they were added.
    QStringList keys() const;

    QString text(const QString& key) const;
    void setText(const QString& key, const QString& text);
    QString imageKey(const QString& key) const;
    QString parentKey(const QString& key) const;
    QStringList children(const QString& key) const;
    void setExpanded(const QString& key, bool expanded);
    bool isExpanded(const QString& key) const;

    // The selected node's key; empty when none is selected.
    QString selectedKey() const;
    void select(const QString& key);

    QTreeWidget* widget() const { return m_tree; }

signals:
    void nodeClicked(const QString& key);
    void contextMenuRequested(const QPoint& globalPos);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTreeWidgetItem* node(const QString& key) const;

    QTreeWidget* m_tree;
    const ImageList* m_images = nullptr;
    QHash<QString, QTreeWidgetItem*> m_nodes;
    std::vector<QTreeWidgetItem*> m_order;
};
