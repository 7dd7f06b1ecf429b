#include "ReportWindow.h"

#include "AppError.h"
#include "BusyCursor.h"
#include "Database.h"
#include "ReportLayout.h"
#include "ReportObject.h"
#include "ReportPreview.h"
#include "ReportPrinting.h"
#include "Ui.h"
#include "frmCompiling.h"

#include <QAction>
#include <QMenuBar>

ReportWindow::ReportWindow(Database& connection, ReportPrinting& printing, QWidget* owner, const QString& name,
                           const QString& caption, const QString& fileMenu)
    : QMainWindow(owner, Qt::Window), m_connection(connection), m_printing(printing)
{
    setObjectName(name);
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
    m_compiling.reset();
    // The pages read the report: they go before it.
    m_viewer->setReportLayout(nullptr);
    m_report.reset();
}

QAction* ReportWindow::addCommand(const char* name, const QString& text, std::function<void()> handler,
                                  const QKeySequence& key)
{
    QAction* action = m_file->addAction(text);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(key);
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
    if (m_loaded)
        return;
    m_loaded = true;
    Form_Load();
}

void ReportWindow::Form_Load()
{
    repaint();
    BusyCursor busy;
    m_compiling = std::make_unique<frmCompiling>(this);
    m_compiling->showNow();
    try {
        std::unique_ptr<ReportObject> report;
        {
            ProgressHandler progress(m_connection, [this] { return m_compiling->keepUp(); });
            report = prepare(m_connection);
        }
        m_viewer->setReportLayout(nullptr);
        m_report = std::move(report);
        m_printing.show(*m_report, *m_viewer);
        busy.release();
        m_compiling.reset();
    } catch (const AppError& error) {
        // Neither the wait window nor the hourglass outlives a failure.
        busy.release();
        const bool stopped = m_compiling->stopRequested();
        m_compiling.reset();
        if (stopped)
            frmCompiling::tellStopped();
        else
            Ui::current().errorBox(error);
    }
}

void ReportWindow::mnuPrn_Click()
{
    if (m_report)
        m_printing.printerSetup(*m_report, *m_viewer, this);
}

void ReportWindow::mnuPrint_Click()
{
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
