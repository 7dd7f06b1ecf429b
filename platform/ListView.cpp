/*
 * Shows one ListViewModel through two views on a stacked widget: a QTreeView for Report mode and a
 * QListView for the other modes. The list view shares the tree's selection model, so a selection
 * survives a change of mode. Column widths are kept in twips in the model and set in pixels on the
 * report by applyWidths after column changes, endFill and sorts. Rows are filled through addItem
 * and setSubItem, then endFill, which sorts again once sortByColumn has been called. Mouse events
 * from both viewports and the header come out as signals with positions in this widget's
 * coordinates.
 */
#include "ListView.h"

#include "ControlErrors.h"
#include "Twips.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QListView>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QTreeView>
#include <QVBoxLayout>

ListView::ListView(QWidget* parent)
    : QWidget(parent), m_model(new ListViewModel(this)), m_stack(new QStackedWidget(this)),
      m_report(new QTreeView(m_stack)), m_icons(new QListView(m_stack))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack);
    m_report->setModel(m_model);
    m_icons->setModel(m_model);
    // Every selection query in this class asks m_report's selection model, which is right in
    // either mode only because of this sharing.
    m_icons->setSelectionModel(m_report->selectionModel());
    m_report->setRootIsDecorated(false);
    m_report->setUniformRowHeights(true);
    m_report->setItemsExpandable(false);
    m_report->setAllColumnsShowFocus(true);
    m_report->header()->setSectionsClickable(true);
    m_report->header()->setStretchLastSection(false);
    m_icons->setUniformItemSizes(true);
    // Batched layout places items a batch at a time during event processing rather than all at
    // once.
    m_icons->setLayoutMode(QListView::Batched);
    m_icons->setResizeMode(QListView::Adjust);
    for (QAbstractItemView* view :
         {static_cast<QAbstractItemView*>(m_report), static_cast<QAbstractItemView*>(m_icons)}) {
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        m_stack->addWidget(view);
        connect(view, &QAbstractItemView::clicked, this,
                [this](const QModelIndex& index) { emit itemClicked(index.row()); });
        connect(view, &QAbstractItemView::doubleClicked, this,
                [this](const QModelIndex& index) { emit itemDoubleClicked(index.row()); });
        view->viewport()->setMouseTracking(true);
        // Mouse events reach the viewport rather than the view, so the filter sits on each
        // viewport.
        view->viewport()->installEventFilter(this);
        connect(view, &QWidget::customContextMenuRequested, this,
                [this, view](const QPoint& pos) { emit contextMenuRequested(view->viewport()->mapToGlobal(pos)); });
    }
    m_report->header()->viewport()->setMouseTracking(true);
    m_report->header()->viewport()->installEventFilter(this);
    connect(m_report->header(), &QHeaderView::sectionClicked, this, &ListView::columnClicked);
    // Must come after both views are on the stack, since it makes one of them current.
    setViewMode(Report);
}

void ListView::setImageList(const ImageList* images)
{
    m_model->setImageList(images);
}

void ListView::addColumn(const QString& text, int widthTwips)
{
    m_model->addHeader({text, widthTwips});
    applyWidths();
}

QString ListView::columnText(int column) const
{
    return m_model->headers().at(static_cast<size_t>(column)).text;
}

int ListView::columnWidth(int column) const
{
    return m_model->headers().at(static_cast<size_t>(column)).widthTwips;
}

void ListView::setColumnWidth(int column, int widthTwips)
{
    m_model->setHeaderWidth(column, widthTwips);
    applyWidths();
}

void ListView::clearColumns()
{
    m_model->clearHeaders();
}

void ListView::applyWidths()
{
    const auto& headers = m_model->headers();
    // Widths are converted from twips on each call, so the report follows the model after any
    // column change, fill or sort.
    for (size_t column = 0; column < headers.size(); ++column)
        m_report->setColumnWidth(static_cast<int>(column), twips::toPixels(headers[column].widthTwips));
}

int ListView::addItem(const QString& key, const QString& text, const QString& imageKey)
{
    return m_model->addRow(key, text, imageKey);
}

void ListView::setSubItem(int row, int index, const QString& text)
{
    // Sub item indices start at 1; zero and negatives raise elementNotFound before the model is
    // touched.
    if (index < 1)
        throw controls::elementNotFound();
    m_model->setText(row, index, text);
}

void ListView::clearItems()
{
    m_model->clearRows();
}

void ListView::endFill()
{
    m_model->endFill();
    // Reuses the last column and order, so rows added since that sort take their sorted places.
    if (m_sorted)
        sortByColumn(m_sortColumn, m_sortOrder);
    applyWidths();
}

bool ListView::isSelected(int row) const
{
    return m_report->selectionModel()->isRowSelected(row, QModelIndex());
}

void ListView::setSelected(int row, bool selected)
{
    if (row < 0 || row >= count())
        throw controls::elementNotFound();
    m_report->selectionModel()->select(m_model->index(row, 0),
                                       (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                                           QItemSelectionModel::Rows);
}

std::vector<int> ListView::selectedRows() const
{
    std::vector<int> rows;
    for (const QModelIndex& index : m_report->selectionModel()->selectedRows())
        rows.push_back(index.row());
    // The selection model lists rows in selection order, so they are put in ascending order here.
    std::sort(rows.begin(), rows.end());
    return rows;
}

bool ListView::hasSelectedRows() const
{
    return m_report->selectionModel()->hasSelection();
}

void ListView::setViewMode(int mode)
{
    m_mode = mode;
    if (mode == Report) {
        m_stack->setCurrentWidget(m_report);
        return;
    }
    m_icons->setViewMode(mode == Icon ? QListView::IconMode : QListView::ListMode);
    m_icons->setIconSize(mode == Icon ? QSize(32, 32) : QSize(16, 16));
    // List runs top to bottom and wraps into columns; the other icon modes run left to right and
    // wrap into rows.
    m_icons->setFlow(mode == List ? QListView::TopToBottom : QListView::LeftToRight);
    m_icons->setWrapping(true);
    // Items move freely only in Icon mode with auto-arrange off; any other mode keeps them Static.
    m_icons->setMovement(m_autoArrange || mode != Icon ? QListView::Static : QListView::Free);
    m_stack->setCurrentWidget(m_icons);
}

void ListView::setAutoArrange(bool on)
{
    m_autoArrange = on;
    // In Report mode the flag is only stored; setViewMode applies it when an icon mode is chosen.
    if (m_mode != Report)
        setViewMode(m_mode);
}

void ListView::sortByColumn(int column, Qt::SortOrder order)
{
    // The selection is recorded by old row number before sortRows reorders the rows under the
    // selection model.
    std::vector<bool> wasSelected(static_cast<size_t>(count()), false);
    for (int row : selectedRows())
        wasSelected[static_cast<size_t>(row)] = true;
    std::vector<int> permutation;
    m_model->sortRows(column, order, permutation);
    m_sortColumn = column;
    m_sortOrder = order;
    m_sorted = true;
    QItemSelection selection;
    for (size_t row = 0; row < permutation.size(); ++row) {
        // permutation maps a new row to its old row: with rows 0 to 2, row 2 selected and
        // permutation {2, 1, 0}, new row 0 becomes selected.
        if (wasSelected[static_cast<size_t>(permutation[row])])
            selection.select(m_model->index(static_cast<int>(row), 0), m_model->index(static_cast<int>(row), 0));
    }
    // ClearAndSelect replaces the previous selection in one call.
    m_report->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_report->header()->setSortIndicator(column, order);
    m_report->header()->setSortIndicatorShown(true);
    applyWidths();
}

int ListView::firstVisibleRow() const
{
    if (count() == 0)
        return -1;
    if (m_mode == Report) {
        // A point just inside the top left of the viewport finds the top row; an empty spot there
        // gives 0.
        const QModelIndex index = m_report->indexAt(QPoint(1, 1));
        return index.isValid() ? index.row() : 0;
    }
    // Icons may leave gaps at the top left, so look for the first item whose place reaches into the
    // viewport. Lined-up items keep flow order, so their places can be searched by halves.
    const QRect viewport = m_icons->viewport()->rect();
    auto reached = [&](int row) {
        const QRect place = m_icons->visualRect(m_model->index(row, 0));
        return m_mode == List ? place.right() >= viewport.left() : place.bottom() >= viewport.top();
    };
    // When items are not free, reached is false and then true along flow order, so the search
    // finds the first true row: with 10 rows and rows 0 to 3 above the viewport it returns 4. When
    // no row is reached it returns the last row.
    if (m_icons->movement() != QListView::Free) {
        int low = 0, high = count() - 1;
        while (low < high) {
            const int middle = low + (high - low) / 2;
            if (reached(middle))
                high = middle;
            else
                low = middle + 1;
        }
        return low;
    }
    // Freely moved items can lie anywhere, so each one is tested; 0 when none shows.
    for (int row = 0; row < count(); ++row) {
        if (m_icons->visualRect(m_model->index(row, 0)).intersects(viewport))
            return row;
    }
    return 0;
}

int ListView::rowAt(const QPoint& pos, bool* onHeader) const
{
    if (onHeader)
        *onHeader = false;
    const QAbstractItemView* view = m_mode == Report ? static_cast<QAbstractItemView*>(m_report) : m_icons;
    if (m_mode == Report && !m_report->isHeaderHidden()) {
        const QWidget* header = m_report->header();
        // The header lies above the viewport, so it is tested first; pos is in this widget's
        // coordinates.
        if (header->rect().contains(header->mapFrom(this, pos))) {
            if (onHeader)
                *onHeader = true;
            return -1;
        }
    }
    const QModelIndex index = view->indexAt(view->viewport()->mapFrom(this, pos));
    return index.isValid() ? index.row() : -1;
}

int ListView::currentRow() const
{
    const QModelIndex index = m_report->selectionModel()->currentIndex();
    return index.isValid() ? index.row() : -1;
}

bool ListView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseMove || event->type() == QEvent::MouseButtonPress) {
        auto* widget = static_cast<QWidget*>(watched);
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // Positions from a viewport or the header are mapped to this widget, the same coordinates
        // rowAt takes.
        const QPoint pos = widget->mapTo(this, mouse->position().toPoint());
        if (event->type() == QEvent::MouseMove)
            emit mouseMoved(mouse->buttons(), mouse->modifiers(), pos);
        else
            emit mousePressed(mouse->button(), mouse->modifiers(), pos);
    }
    // The event is not taken here, so the views still handle clicks and moves.
    return QWidget::eventFilter(watched, event);
}

void ListView::setToolTipText(const QString& text)
{
    setToolTip(text);
    // The text goes on both viewports as well as this widget, so it shows over the items of either
    // view.
    m_report->viewport()->setToolTip(text);
    m_icons->viewport()->setToolTip(text);
}
