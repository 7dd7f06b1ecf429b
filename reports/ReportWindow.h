#pragma once

#include <QKeySequence>
#include <QMainWindow>
#include <functional>
#include <memory>

class DatabaseConnection;
class QAction;
class QMenu;
class ReportObject;
class ReportPreview;
class ReportPrinting;

// What the windows with a report of their own share: the viewer filling the window, the File menu's
// printer, print and close commands, preparing the report once on first show (ReportWait: Esc stops its
// queries and its layout), and the "Error #" box.
class ReportWindow : public QMainWindow
{
    Q_OBJECT
public:
    ~ReportWindow() override;

    // The configuration or filter the window was opened for (set before it is shown).
    int ConfID = 0;

    void mnuPrn_Click();
    void mnuPrint_Click();
    void mnuClose_Click();

    const ReportObject* report() const { return m_report.get(); }
    ReportPreview* viewer() const { return m_viewer; }

protected:
    ReportWindow(DatabaseConnection& connection, ReportPrinting& printing, QWidget* owner, const QString& name,
                 const QString& caption, const QString& fileMenu);

    QMenu* fileMenu() const { return m_file; }
    QAction* addCommand(const char* name, const QString& text, std::function<void()> handler,
                        const QKeySequence& key = {});
    // The printer, print and close entries after the window's own ones.
    void addCommonCommands();
    // Makes the report and binds its rows; throws AppError.
    virtual std::unique_ptr<ReportObject> prepare(DatabaseConnection& connection) = 0;

    void showEvent(QShowEvent* event) override;

    std::unique_ptr<ReportObject> m_report;

private:
    void Form_Load();

    DatabaseConnection& m_connection;
    ReportPrinting& m_printing;
    ReportPreview* m_viewer;
    QMenu* m_file;
    bool m_loaded = false;
};
