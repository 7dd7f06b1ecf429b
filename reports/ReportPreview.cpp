/*
 * Shows a report's pages in a scrolling view while they are still being laid out. ReportPreview
 * owns the ReportLayout; GroupTreeModel and ReportPageView only point at it, so setReportLayout
 * clears their pointers before the old layout is destroyed. The page in view is laid out at once,
 * and a zero-interval timer then calls layOutMore, which lays out for about kSliceMs per call
 * until the layout reports that it is done. After each step, showProgress tells the view about the
 * new pages, the model about the new groups and the label about the count. CountingPause holds the
 * timer across nested holds and restarts it when the last one ends and pages remain.
 */
#include "ReportPreview.h"

#include "ReportLayout.h"

#include <QAbstractListModel>
#include <QAbstractScrollArea>
#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>
#include <cmath>

namespace {
// How long one slice of laying out pages may hold the events.
constexpr int kSliceMs = 20;
} // namespace

// The groups of the pages laid out, each named whole (as its tooltip, too), with the page of its header.
class GroupTreeModel : public QAbstractListModel
{
public:
    using QAbstractListModel::QAbstractListModel;

    void setLayout(const ReportLayout* layout)
    {
        // A reset forgets the rows and the widest name; grow brings them back as groups are laid
        // out.
        beginResetModel();
        m_layout = layout;
        m_count = 0;
        m_widest = 0;
        endResetModel();
    }
    // Takes in the groups laid out since last time; returns the width the widest name needs.
    int grow(const QFontMetrics& metrics)
    {
        const int count = m_layout ? int(m_layout->groups().size()) : 0;
        // Only groups added since the last call are measured; going from 5 to 8 measures rows 5–7.
        // The widest width only grows until the next setLayout.
        if (count > m_count) {
            beginInsertRows(QModelIndex(), m_count, count - 1);
            for (int i = m_count; i < count; ++i)
                m_widest = std::max(m_widest, metrics.horizontalAdvance(m_layout->groups()[size_t(i)].text));
            m_count = count;
            endInsertRows();
        }
        return m_widest;
    }
    // Expects a layout and a row that grow has already added.
    int page(const QModelIndex& index) const { return m_layout->groups()[size_t(index.row())].page; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : m_count; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // The tooltip shows the same whole name as the row, since the column may be narrower than
        // the name.
        if (!index.isValid() || index.row() >= m_count || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
            return QVariant();
        return m_layout->groups()[size_t(index.row())].text;
    }

private:
    const ReportLayout* m_layout = nullptr;
    // Lags behind groups().size() until grow takes in the new groups.
    int m_count = 0;
    int m_widest = 0;
};

// The pages one below the other; paints only the pages in view.
class ReportPageView : public QAbstractScrollArea
{
public:
    explicit ReportPageView(QWidget* parent) : QAbstractScrollArea(parent)
    {
        setObjectName(QStringLiteral("pageView"));
        // The dark background shows in the gaps between pages.
        viewport()->setBackgroundRole(QPalette::Dark);
        viewport()->setAutoFillBackground(true);
    }

    void setReportLayout(const ReportLayout* layout)
    {
        m_layout = layout;
        updateScrollBars();
        viewport()->update();
    }
    // More pages were laid out: they can be scrolled to, and the page count they show is known.
    void pagesAdded()
    {
        updateScrollBars();
        viewport()->update();
    }
    // Pixels per point; 0 fits the page width.
    void setZoom(double zoom)
    {
        // Zooming changes the page step, so the page at the top is noted first and scrolled back
        // to afterwards.
        const int page = currentPage();
        m_zoom = zoom;
        updateScrollBars();
        setCurrentPage(page);
        viewport()->update();
    }
    double zoom() const
    {
        // A set zoom is used as it stands; fitting without a layout gives 1.
        if (m_zoom > 0 || !m_layout)
            return m_zoom > 0 ? m_zoom : 1;
        const double width = m_layout->pageLayout().fullRect(QPageLayout::Point).width();
        // Fits the page between two gaps; a viewport 620 wide and a page 595 points wide give (620
        // - 24) / 595, about 1.0; never below 0.2.
        return std::max(0.2, (viewport()->width() - 2.0 * kGap) / width);
    }
    int currentPage() const
    {
        // With no layout or no pages yet, the first page is reported.
        if (!m_layout || m_layout->pageCount() == 0)
            return 0;
        // The page whose top is at the top of the view, within the gap between pages.
        return std::clamp(int((verticalScrollBar()->value() + kGap) / pageStep()), 0, m_layout->pageCount() - 1);
    }
    void setCurrentPage(int page)
    {
        // The range is widened first; otherwise setValue would be clamped to the old range.
        updateScrollBars();
        verticalScrollBar()->setValue(int(std::lround(page * pageStep())));
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        // A resize changes the fit-width zoom and so the page step; the page at the top is kept.
        const int page = currentPage();
        QAbstractScrollArea::resizeEvent(event);
        updateScrollBars();
        setCurrentPage(page);
    }
    void paintEvent(QPaintEvent*) override
    {
        if (!m_layout)
            return;
        QPainter painter(viewport());
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        const double z = zoom();
        const QRectF full = m_layout->pageLayout().fullRect(QPageLayout::Point);
        const QRectF paint = m_layout->pageLayout().paintRect(QPageLayout::Point);
        const double top = verticalScrollBar()->value();
        const double left = kGap - horizontalScrollBar()->value();
        // Starts at the first page that can reach into view and stops once a page's top is below
        // the viewport.
        const int first = std::max(0, int(top / pageStep()));
        for (int page = first; page < m_layout->pageCount(); ++page) {
            // With a step of 854 and a scroll of 1700, page 2 starts at 2 × 854 + 12 - 1700 = 20
            // pixels down.
            const double y = page * pageStep() + kGap - top;
            if (y > viewport()->height())
                break;
            const QRectF sheet(left, y, full.width() * z, full.height() * z);
            // A translucent shadow 3 pixels down and to the right, drawn under the white sheet.
            painter.fillRect(sheet.translated(3, 3), QColor(0, 0, 0, 80));
            painter.fillRect(sheet, Qt::white);
            painter.save();
            // Moves to the printable area of the sheet and scales, so the layout paints in points.
            painter.translate(sheet.topLeft() + paint.topLeft() * z);
            painter.scale(z, z);
            m_layout->paintPage(painter, page);
            painter.restore();
        }
    }

private:
    static constexpr double kGap = 12;
    double pageStep() const
    {
        // Without a layout, a page height of 842 points is used.
        const double h = m_layout ? m_layout->pageLayout().fullRect(QPageLayout::Point).height() : 842;
        return h * zoom() + kGap;
    }
    void updateScrollBars()
    {
        if (!m_layout)
            return;
        const double z = zoom();
        const QRectF full = m_layout->pageLayout().fullRect(QPageLayout::Point);
        // Every page, the last one too, can stand at the top, where a group-tree jump puts it.
        verticalScrollBar()->setRange(0, std::max(0, int(std::ceil((m_layout->pageCount() - 1) * pageStep()))));
        verticalScrollBar()->setPageStep(viewport()->height());
        verticalScrollBar()->setSingleStep(20);
        // The sheet's width plus a gap on each side, less the viewport; 0 when the sheet fits.
        horizontalScrollBar()->setRange(0, std::max(0, int(full.width() * z + 2 * kGap) - viewport()->width()));
        horizontalScrollBar()->setPageStep(viewport()->width());
    }

    const ReportLayout* m_layout = nullptr;
    // 0 means fit to width.
    double m_zoom = 0;
};

ReportPreview::ReportPreview(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CRViewer"));
    auto* toolbar = new QToolBar(this);
    m_groups = new GroupTreeModel(this);
    m_tree = new QTreeView(this);
    m_tree->setObjectName(QStringLiteral("tvGroupTree"));
    m_tree->setModel(m_groups);
    m_tree->setHeaderHidden(true);
    m_tree->setRootIsDecorated(false);
    m_tree->setUniformRowHeights(true);
    // Names are never shortened: the column is as wide as the widest, with a scroll bar where needed.
    m_tree->setTextElideMode(Qt::ElideNone);
    m_tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_tree->header()->setStretchLastSection(false);
    // Stays hidden until groups exist and the tree is asked for; see updateGroupTree.
    m_tree->setVisible(false);
    m_counter = new QTimer(this);
    // A zero interval fires once the pending events have been handled, so each slice of layout
    // runs between the window's events.
    m_counter->setInterval(0);
    connect(m_counter, &QTimer::timeout, this, &ReportPreview::layOutMore);
    m_view = new ReportPageView(this);
    auto* splitter = new QSplitter(this);
    splitter->addWidget(m_tree);
    splitter->addWidget(m_view);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({200, 800});
    m_pageLabel = new QLabel(this);
    m_pageLabel->setObjectName(QStringLiteral("lblPage"));

    const auto add = [&](const QString& text, const QKeySequence& key, auto slot) {
        // Each action gets its shortcut and runs its slot when triggered.
        QAction* action = toolbar->addAction(text);
        action->setShortcut(key);
        connect(action, &QAction::triggered, this, slot);
    };
    add(QStringLiteral("First"), QKeySequence(Qt::CTRL | Qt::Key_Home), [this] { setCurrentPage(0); });
    // Steps past the first or the last page are clamped by setCurrentPage.
    add(QStringLiteral("Previous"), QKeySequence(Qt::Key_PageUp), [this] { setCurrentPage(currentPage() - 1); });
    add(QStringLiteral("Next"), QKeySequence(Qt::Key_PageDown), [this] { setCurrentPage(currentPage() + 1); });
    add(QStringLiteral("Last"), QKeySequence(Qt::CTRL | Qt::Key_End), [this] { setCurrentPage(pageCount() - 1); });
    toolbar->addWidget(m_pageLabel);
    toolbar->addSeparator();
    // Zooming from fit width starts from the fitted zoom and fixes the zoom from then on.
    add(QStringLiteral("Zoom In"), QKeySequence::ZoomIn, [this] { m_view->setZoom(m_view->zoom() * 1.25); });
    add(QStringLiteral("Zoom Out"), QKeySequence::ZoomOut, [this] { m_view->setZoom(m_view->zoom() / 1.25); });
    add(QStringLiteral("Fit Width"), QKeySequence(), [this] { m_view->setZoom(0); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolbar);
    layout->addWidget(splitter);

    // The label follows the page at the top as the view scrolls.
    connect(m_view->verticalScrollBar(), &QScrollBar::valueChanged, this, &ReportPreview::updatePageLabel);
    connect(m_tree, &QTreeView::clicked, this, &ReportPreview::groupClicked);
    connect(m_tree, &QTreeView::activated, this, &ReportPreview::groupClicked);
}

ReportPreview::~ReportPreview() = default;

void ReportPreview::setReportLayout(std::unique_ptr<ReportLayout> layout)
{
    // Only a layout that replaces another keeps the page; a first or cleared layout starts at page
    // 0.
    const int page = m_layout && layout ? currentPage() : 0;
    m_counter->stop();
    // The view and the model drop their pointers before the move below destroys the old layout.
    m_view->setReportLayout(nullptr);
    m_groups->setLayout(nullptr);
    m_layout = std::move(layout);
    // The page kept in view is laid out at once.
    if (m_layout)
        m_layout->layOut(page + 1);
    m_groups->setLayout(m_layout.get());
    m_view->setReportLayout(m_layout.get());
    showProgress();
    // The page is clamped to the pages laid out so far.
    setCurrentPage(page);
    // While a pause is held, the timer is not started here; the last pause's destructor starts it
    // instead.
    if (m_layout && !m_layout->isComplete() && m_pauses == 0)
        m_counter->start();
}

ReportPreview::CountingPause::CountingPause(ReportPreview& viewer) : m_viewer(viewer)
{
    // Pauses nest; each one stops the timer, and only the count tells when the last ends.
    ++m_viewer.m_pauses;
    m_viewer.m_counter->stop();
}

ReportPreview::CountingPause::~CountingPause()
{
    // Only the outermost pause restarts the timer, and only if pages are still left to lay out.
    if (--m_viewer.m_pauses == 0 && m_viewer.m_layout && !m_viewer.m_layout->isComplete())
        m_viewer.m_counter->start();
}

ReportLayout* ReportPreview::finishLayout(const std::function<bool()>& stop)
{
    if (!m_layout)
        return nullptr;
    // The pause keeps the timer from running a slice while layOutAll is working; if stop ends the
    // run early, the timer resumes when the pause ends.
    const CountingPause pause(*this);
    m_layout->layOutAll(stop);
    showProgress();
    return m_layout.get();
}

bool ReportPreview::isCounting() const
{
    return m_counter->isActive();
}

void ReportPreview::layOutMore()
{
    // layOutFor returning true means the layout is complete, so the timer stops.
    if (m_layout && m_layout->layOutFor(kSliceMs))
        m_counter->stop();
    showProgress();
}

void ReportPreview::showProgress()
{
    m_view->pagesAdded();
    const int widest = m_groups->grow(m_tree->fontMetrics());
    // The column is as wide as the widest name plus the focus margin on both sides and 8 pixels.
    m_tree->header()->resizeSection(0, widest + 2 * m_tree->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 8);
    updateGroupTree();
    updatePageLabel();
}

void ReportPreview::setDisplayGroupTree(bool display)
{
    m_displayGroupTree = display;
    updateGroupTree();
}

void ReportPreview::updateGroupTree()
{
    // rowCount counts only the groups grow has taken in.
    m_tree->setVisible(m_displayGroupTree && m_groups->rowCount() > 0);
}

int ReportPreview::pageCount() const
{
    return m_layout ? m_layout->pageCount() : 0;
}

int ReportPreview::currentPage() const
{
    return m_view->currentPage();
}

void ReportPreview::setCurrentPage(int page)
{
    // With no pages, max(0, -1) makes the only page 0.
    m_view->setCurrentPage(std::clamp(page, 0, std::max(0, pageCount() - 1)));
    updatePageLabel();
}

void ReportPreview::updatePageLabel()
{
    if (pageCount() == 0) {
        m_pageLabel->clear();
        return;
    }
    // A "+" marks a count that can still grow, as in " Page 1 of 3+ ".
    const QString pages = QString::number(pageCount()) + (m_layout->isComplete() ? QString() : QStringLiteral("+"));
    m_pageLabel->setText(QStringLiteral(" Page %1 of %2 ").arg(currentPage() + 1).arg(pages));
}

void ReportPreview::groupClicked(const QModelIndex& index)
{
    // Both a click and activation by keyboard jump to the group's page.
    if (index.isValid())
        setCurrentPage(m_groups->page(index));
}
