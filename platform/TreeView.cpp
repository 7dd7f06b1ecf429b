#include "TreeView.h"

#include "ControlErrors.h"
#include "ImageList.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
constexpr int KeyRole = Qt::UserRole;
constexpr int ImageRole = Qt::UserRole + 1;
} // namespace

TreeView::TreeView(QWidget* parent) : QWidget(parent), m_tree(new QTreeWidget(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tree);
    m_tree->setHeaderHidden(true);
    m_tree->setColumnCount(1);
    m_tree->setUniformRowHeights(true);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_tree, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { emit nodeClicked(item->data(0, KeyRole).toString()); });
    // A node reached with the keyboard counts as clicked; a mouse click reports through itemClicked.
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) {
        if (current && m_tree->hasFocus() && QApplication::mouseButtons() == Qt::NoButton)
            emit nodeClicked(current->data(0, KeyRole).toString());
    });
    connect(m_tree, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { emit contextMenuRequested(m_tree->viewport()->mapToGlobal(pos)); });
    m_tree->viewport()->installEventFilter(this);
}

bool TreeView::eventFilter(QObject* watched, QEvent* event)
{
    // The context menu acts on the selected node, so a right click must not select another.
    if (watched == m_tree->viewport()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::RightButton)
                return true;
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QTreeWidgetItem* TreeView::node(const QString& key) const
{
    QTreeWidgetItem* item = m_nodes.value(key);
    if (!item)
        throw controls::elementNotFound();
    return item;
}

void TreeView::addNode(const QString& parentKey, const QString& key, const QString& text, const QString& imageKey)
{
    if (!key.isEmpty() && m_nodes.contains(key))
        throw controls::duplicateKey();
    QTreeWidgetItem* parent = parentKey.isEmpty() ? nullptr : node(parentKey);
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_tree);
    item->setText(0, text);
    item->setData(0, KeyRole, key);
    item->setData(0, ImageRole, imageKey);
    if (m_images && !imageKey.isEmpty())
        item->setIcon(0, m_images->icon(imageKey));
    if (!key.isEmpty())
        m_nodes.insert(key, item);
    m_order.push_back(item);
}

void TreeView::clear()
{
    m_nodes.clear();
    m_order.clear();
    m_tree->clear();
}

QStringList TreeView::keys() const
{
    QStringList result;
    for (const QTreeWidgetItem* item : m_order) {
        const QString key = item->data(0, KeyRole).toString();
        if (!key.isEmpty())
            result << key;
    }
    return result;
}

QString TreeView::text(const QString& key) const
{
    return node(key)->text(0);
}

void TreeView::setText(const QString& key, const QString& text)
{
    node(key)->setText(0, text);
}

QString TreeView::imageKey(const QString& key) const
{
    return node(key)->data(0, ImageRole).toString();
}

QString TreeView::parentKey(const QString& key) const
{
    const QTreeWidgetItem* parent = node(key)->parent();
    return parent ? parent->data(0, KeyRole).toString() : QString();
}

QStringList TreeView::children(const QString& key) const
{
    const QTreeWidgetItem* item = node(key);
    QStringList result;
    for (int i = 0; i < item->childCount(); ++i)
        result << item->child(i)->data(0, KeyRole).toString();
    return result;
}

void TreeView::setExpanded(const QString& key, bool expanded)
{
    node(key)->setExpanded(expanded);
}

bool TreeView::isExpanded(const QString& key) const
{
    return node(key)->isExpanded();
}

QString TreeView::selectedKey() const
{
    const QList<QTreeWidgetItem*> selected = m_tree->selectedItems();
    return selected.isEmpty() ? QString() : selected.constFirst()->data(0, KeyRole).toString();
}

void TreeView::select(const QString& key)
{
    m_tree->setCurrentItem(node(key));
}
