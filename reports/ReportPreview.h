#pragma once

#include <QWidget>
#include <memory>

class QLabel;
class QModelIndex;
class QTimer;
class QTreeView;
class GroupTreeModel;
class ReportLayout;
class ReportPageView;

// The report viewer: the pages of a report, drawn only when they come into view, with page navigation,
// zoom and the optional group tree, whose entries jump to their pages and show their names whole. It shows
// the first page as soon as it is laid out and lays out the rest a slice at a time between events, so the
// windows take input meanwhile; until then the page count says "1+" and the like.
class ReportPreview : public QWidget
{
    Q_OBJECT
public:
    explicit ReportPreview(QWidget* parent = nullptr);
    ~ReportPreview() override;

    // Holds the viewer's own laying out while another job lays out or prints its report, so that no event
    // let through meanwhile (a wait window's repaints) lays out the same pages; afterwards the viewer goes
    // on with the pages not yet laid out.
    class CountingPause
    {
    public:
        explicit CountingPause(ReportPreview& viewer);
        ~CountingPause();
        CountingPause(const CountingPause&) = delete;
        CountingPause& operator=(const CountingPause&) = delete;

    private:
        ReportPreview& m_viewer;
    };

    // Shows the pages of a layout; one that replaces another (the report laid out for other paper) keeps
    // the page in view.
    void setReportLayout(std::unique_ptr<ReportLayout> layout);
    const ReportLayout* reportLayout() const { return m_layout.get(); }
    // Lays out the pages not yet laid out, at once (before printing); null without a layout.
    ReportLayout* finishLayout(const std::function<bool()>& stop = {});
    // Whether pages are still being laid out.
    bool isCounting() const;
    // The group tree shows when asked for and the report has groups to list.
    void setDisplayGroupTree(bool display);

    // Pages laid out so far.
    int pageCount() const;
    // 0-based page at the top of the view.
    int currentPage() const;
    void setCurrentPage(int page);

private:
    void layOutMore();
    // Shows what the layout has laid out so far: pages, groups, the count.
    void showProgress();
    void updatePageLabel();
    void updateGroupTree();
    void groupClicked(const QModelIndex& index);

    std::unique_ptr<ReportLayout> m_layout;
    GroupTreeModel* m_groups;
    QTreeView* m_tree;
    ReportPageView* m_view;
    QLabel* m_pageLabel;
    QTimer* m_counter;
    bool m_displayGroupTree = false;
    int m_pauses = 0;
};
