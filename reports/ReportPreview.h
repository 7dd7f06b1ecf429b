#pragma once

#include <QWidget>
#include <memory>

class QAbstractScrollArea;
class QLabel;
class QTreeWidget;
class QTreeWidgetItem;
class ReportLayout;
class ReportPageView;

// The report viewer: the pages of a laid-out report, drawn only when they come into view, with page
// navigation, zoom and the optional group tree whose entries jump to their pages.
class ReportPreview : public QWidget
{
    Q_OBJECT
public:
    explicit ReportPreview(QWidget* parent = nullptr);
    ~ReportPreview() override;

    // Shows the pages of a layout; one that replaces another (the report laid out for other paper) keeps
    // the page in view.
    void setReportLayout(std::unique_ptr<ReportLayout> layout);
    const ReportLayout* reportLayout() const { return m_layout.get(); }
    // The group tree shows when asked for and the report has groups to list.
    void setDisplayGroupTree(bool display);

    int pageCount() const;
    // 0-based page at the top of the view.
    int currentPage() const;
    void setCurrentPage(int page);
    QTreeWidget* groupTree() const { return m_tree; }

private:
    void updatePageLabel();
    void updateGroupTree();
    void groupClicked(QTreeWidgetItem* item);

    std::unique_ptr<ReportLayout> m_layout;
    QTreeWidget* m_tree;
    ReportPageView* m_view;
    QLabel* m_pageLabel;
    bool m_displayGroupTree = false;
};
