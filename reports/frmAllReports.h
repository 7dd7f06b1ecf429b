#pragma once

#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <memory>

class DatabaseConnection;
class ReportFirstPage;
class ReportObject;
class ReportPreview;
class ReportPrinting;
class ReportRows;
class ReportWait;

// The one window that shows a fixed or custom report. The caller sets Report, QueryString and
// DisplayGroupTree and the caption, then shows it; the window runs the query when first activated.
class frmAllReports : public QMainWindow
{
    Q_OBJECT
public:
    frmAllReports(DatabaseConnection& connection, ReportPrinting& printing, QWidget* owner = nullptr);
    ~frmAllReports() override;

    std::shared_ptr<ReportObject> Report;
    QString QueryString;
    // Result columns the query's rows are sorted by as they are read (see ReportRows::fromQuery).
    QStringList QueryOrder;
    bool DisplayGroupTree = false;
    // A query from outside the program (a custom report) runs on a read-only connection, as one
    // statement, and a refusal says why.
    bool OutsideQuery = false;
    // A line shown above the report (such as why a report file's layout could not be used).
    QString Notice;

    // Unloads every report window of this kind.
    static void UnloadAll();

    // Runs the query and shows the report, once; later activations do nothing.
    void Form_Activate();
    void mnuPrinter_Click();
    void mnuPrintOut_Click();
    void mnuClose_Click();

    ReportPreview* viewer() const { return m_viewer; }

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void Form_Load();
    // Sorts the rows the console orders and shows the report; page 1 first, from its first rows, where it can.
    void showSorted(ReportRows rows, std::unique_ptr<ReportFirstPage> firstPage);
    class QLabel* m_notice;

    DatabaseConnection& m_connection;
    ReportPrinting& m_printing;
    ReportPreview* m_viewer;
    std::unique_ptr<ReportWait> m_wait;
    // The rows page 1 shows from while the whole report is sorted and laid out.
    std::unique_ptr<ReportFirstPage> m_firstPage;
    bool m_loaded = false;
    bool m_activated = false;
};
