/*
 * Base for report windows. The constructor puts a ReportPreview in the centre and opens the File
 * menu; subclasses add their own entries with addCommand, then the shared ones with
 * addCommonCommands. The first showEvent calls Form_Load, which runs the subclass's prepare under
 * a ReportWait and hands the result to ReportPrinting for display. Form_Load sets m_report only
 * after display returns. An AppError from either step goes to the error box through the wait's
 * handler.
 */
#include "ReportWindow.h"

#include "AppError.h"
#include "Database.h"
#include "ReportLayout.h"
#include "ReportObject.h"
#include "ReportPreview.h"
#include "ReportPrinting.h"
#include "ReportWait.h"
#include "Ui.h"

#include <QAction>
#include <QMenuBar>
#include <malloc.h>

ReportWindow::ReportWindow(DatabaseConnection& connection, ReportPrinting& printing, QWidget* owner,
                           const QString& name, const QString& caption, const QString& fileMenu)
    : QMainWindow(owner, Qt::Window), m_connection(connection), m_printing(printing)
{
    setObjectName(name);
    // Closing the window destroys it, so the destructor runs on close and a QPointer held to it
    // becomes null.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(caption);
    m_viewer = new ReportPreview(this);
    m_viewer->setObjectName(QStringLiteral("CRViewer1"));
    setCentralWidget(m_viewer);
    m_file = menuBar()->addMenu(fileMenu);
    m_file->setObjectName(QStringLiteral("mnuFile"));
}

ReportWindow::~ReportWindow()
{
    // The pages read the report: they go before it.
    m_viewer->setReportLayout(nullptr);
    m_report.reset();
    // The rows of a large report lie in many pieces of the heap: they go back to the system, not only to
    // the heap.
    malloc_trim(0);
}

QAction* ReportWindow::addCommand(const char* name, const QString& text, std::function<void()> handler,
                                  const QKeySequence& key)
{
    QAction* action = m_file->addAction(text);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(key);
    // With this as context, the connection ends when the window is destroyed, so a handler's
    // captured this never outlives the window.
    connect(action, &QAction::triggered, this, std::move(handler));
    return action;
}

void ReportWindow::addCommonCommands()
{
    addCommand(
        "mnuPrn", QStringLiteral("Printer Setup"), [this] { mnuPrn_Click(); }, QKeySequence(Qt::CTRL | Qt::Key_S));
    addCommand(
        "mnuPrint", QStringLiteral("Print"), [this] { mnuPrint_Click(); }, QKeySequence(Qt::CTRL | Qt::Key_P));
    m_file->addSeparator();
    addCommand(
        "mnuClose", QStringLiteral("&Close"), [this] { mnuClose_Click(); }, QKeySequence(Qt::CTRL | Qt::Key_X));
}

void ReportWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Any later show returns here, so the report is prepared once per window.
    if (m_loaded)
        return;
    m_loaded = true;
    Form_Load();
}

void ReportWindow::Form_Load()
{
    repaint();
    ReportWait wait(this);
    wait.run(
        [&] {
            std::unique_ptr<ReportObject> report;
            {
                // The progress handler is scoped to prepare's queries alone; the display step gets
                // the stop check directly.
                ProgressHandler progress(m_connection, wait.stopCheck());
                report = prepare(m_connection);
            }
            // Cleared before the old report is released, for the same reason as in the destructor.
            m_viewer->setReportLayout(nullptr);
            m_report.reset();
            m_printing.show(*report, *m_viewer, wait.stopCheck());
            // Kept only once display succeeded; if show throws, the new report is freed with the
            // lambda and m_report stays empty.
            m_report = std::move(report);
        },
        [](const AppError& error) { Ui::current().errorBox(error); });
}

void ReportWindow::mnuPrn_Click()
{
    if (m_report)
        m_printing.printerSetup(*m_report, *m_viewer, this);
}

void ReportWindow::mnuPrint_Click()
{
    // Print needs both a report and laid-out pages, while printer setup needs only the report.
    if (!m_report || !m_viewer->reportLayout())
        return;
    try {
        m_printing.print(*m_report, *m_viewer, this);
    } catch (const AppError& error) {
        Ui::current().errorBox(error);
    }
}

void ReportWindow::mnuClose_Click()
{
    close();
}
