#pragma once

#include "TreeViewModel.h"

#include <QWidget>
#include <vector>

class ImageList;
class QTreeView;

// The tree control over TreeViewModel: nodes numbered from 0 in the order they were added, each with
// an optional key to find it by. An unknown node number is an error (35601).
class TreeView : public QWidget
{
    Q_OBJECT

public:
    explicit TreeView(QWidget* parent = nullptr);

    void setImageList(const ImageList* images) { m_model->setImageList(images); }

    // Adds a node under node `parent` (-1: a top node) and returns its number. A key already used is
    // an error (35602); an empty key makes a node that cannot be found by key.
    int addNode(int parent, const QString& text, const QString& imageKey = QString(), const QString& key = QString());
    // Wrap many addNode calls in these so the view refreshes once; the nodes are collapsed and shown
    // from the top after it.
    void beginFill() { m_model->beginFill(); }
    void endFill();
    // Makes room for `nodes` nodes in all.
    void reserve(int nodes) { m_model->reserve(nodes); }
    void clear();
    int count() const { return m_model->count(); }

    // The node of `key`, or -1.
    int find(const QString& key) const { return m_model->find(key); }
    QString key(int node) const { return m_model->key(checked(node)); }
    QString text(int node) const { return m_model->text(checked(node)); }
    QString imageKey(int node) const { return m_model->imageKey(checked(node)); }
    // The parent's number, or -1 for a top node.
    int parent(int node) const { return m_model->parentOf(checked(node)); }
    const std::vector<int>& children(int node) const { return m_model->childrenOf(checked(node)); }
    void setExpanded(int node, bool expanded);
    bool isExpanded(int node) const;

    // The selected node, or -1 when none is selected.
    int selectedNode() const;
    void select(int node);

    QTreeView* view() const { return m_tree; }

signals:
    void nodeClicked(int node);
    void contextMenuRequested(const QPoint& globalPos);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int checked(int node) const;

    TreeViewModel* m_model;
    QTreeView* m_tree;
};
