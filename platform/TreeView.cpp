#include "TreeView.h"

#include "ControlErrors.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTreeView>
#include <QVBoxLayout>

TreeView::TreeView(QWidget* parent) : QWidget(parent), m_model(new TreeViewModel(this)), m_tree(new QTreeView(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tree);
    m_tree->setModel(m_model);
    m_tree->setHeaderHidden(true);
    m_tree->setUniformRowHeights(true);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_tree, &QAbstractItemView::clicked, this,
            [this](const QModelIndex& index) { emit nodeClicked(TreeViewModel::nodeOf(index)); });
    // A node reached with the keyboard counts as clicked; a mouse click reports through clicked. The
    // current node that the tree takes on when it gets the focus without one is not selected, and is
    // no click: a rebuilt tree shows no list until a node is clicked.
    connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
        if (current.isValid() && m_tree->hasFocus() && QApplication::mouseButtons() == Qt::NoButton &&
            m_tree->selectionModel()->isSelected(current))
            emit nodeClicked(TreeViewModel::nodeOf(current));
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

int TreeView::checked(int node) const
{
    if (node < 0 || node >= count())
        throw controls::elementNotFound();
    return node;
}

int TreeView::addNode(int parent, const QString& text, const QString& imageKey, const QString& key)
{
    return m_model->addNode(parent < 0 ? -1 : checked(parent), text, imageKey, key);
}

void TreeView::clear()
{
    m_model->clear();
}

void TreeView::endFill()
{
    m_model->endFill();
    // A new tree shows from its top: the view would keep the old one's scroll position.
    m_tree->scrollToTop();
}

void TreeView::setExpanded(int node, bool expanded)
{
    m_tree->setExpanded(m_model->indexOf(checked(node)), expanded);
}

bool TreeView::isExpanded(int node) const
{
    return m_tree->isExpanded(m_model->indexOf(checked(node)));
}

int TreeView::selectedNode() const
{
    const QModelIndexList selected = m_tree->selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : TreeViewModel::nodeOf(selected.constFirst());
}

void TreeView::select(int node)
{
    m_tree->setCurrentIndex(m_model->indexOf(checked(node)));
}
