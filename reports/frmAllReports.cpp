#include "frmAllReports.h"

#include "AppError.h"
#include "Clock.h"
#include "Database.h"
#include "Helpers.h"
#include "PieChart.h"
#include "ReportFirstPage.h"
#include "ReportLayout.h"
#include "ReportObject.h"
#include "ReportPreview.h"
#include "ReportPrinting.h"
#include "ReportRows.h"
#include "ReportWait.h"
#include "Ui.h"
#include "WidgetHelpers.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <malloc.h>
#include <optional>

namespace {
// SQLite's code for a statement that was interrupted: a stopped sort fails alike.
constexpr int kInterrupted = 9;
} // namespace

frmAllReports::frmAllReports(DatabaseConnection& connection, ReportPrinting& printing, QWidget* owner)
    : QMainWindow(owner, Qt::Window), m_connection(connection), m_printing(printing)
{
    setObjectName(QStringLiteral("frmAllReports"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Report"));
    installPieChart();

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    m_notice = new QLabel(central);
    m_notice->setObjectName(QStringLiteral("lblNotice"));
    m_notice->setWordWrap(true);
    m_notice->setMargin(4);
    m_notice->hide();
    layout->addWidget(m_notice);
    m_viewer = new ReportPreview(central);
    layout->addWidget(m_viewer, 1);
    setCentralWidget(central);

    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("mnuFile"));
    const auto add = [&](const char* name, const QString& text, void (frmAllReports::*handler)()) {
        QAction* action = file->addAction(text);
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    add("mnuPrinter", QStringLiteral("Printer Setup"), &frmAllReports::mnuPrinter_Click);
    add("mnuPrintOut", QStringLiteral("Print"), &frmAllReports::mnuPrintOut_Click);
    file->addSeparator();
    add("mnuClose", QStringLiteral("Close"), &frmAllReports::mnuClose_Click)
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));
}

frmAllReports::~frmAllReports()
{
    // Releases the report; the wait window never outlives the report window.
    m_wait.reset();
    // The pages read the report: they go before it.
    m_viewer->setReportLayout(nullptr);
    Report.reset();
    // The rows of a large report lie in many pieces of the heap: they go back to the system, not only to
    // the heap.
    malloc_trim(0);
}

void frmAllReports::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (m_loaded)
        return;
    m_loaded = true;
    Form_Load();
    // The query runs once the window is on screen, from the event loop, not inside show().
    QTimer::singleShot(0, this, &frmAllReports::Form_Activate);
}

void frmAllReports::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && m_loaded)
        Form_Activate();
}

void frmAllReports::Form_Load()
{
    // Whoever opened the window, its query runs under the wait window, where Esc stops it; beside the
    // custom reports dialog it shows only then.
    m_wait = std::make_unique<ReportWait>(this, !IsFormLoaded(QStringLiteral("frmCustomReports")));
    m_activated = false;
}

void frmAllReports::Form_Activate()
{
    if (m_activated)
        return;
    // Set first: a message box below must not start a second run when this window is activated again.
    m_activated = true;
    repaint();
    bool noData = false;
    const bool shown = m_wait->run(
        [&] {
            if (!Report)
                throw AppError(ErrorNumber::ObjectNotSet, QStringLiteral("No report was given."));
            m_notice->setText(Notice);
            m_notice->setVisible(!Notice.isEmpty());
            ReportRows rows;
            // After the rows: it stops following them before they go.
            std::unique_ptr<ReportFirstPage> firstPage;
            if (OutsideQuery) {
                rows = ReportRows::fromOutsideQuery(m_connection.path(), QueryString, m_wait->stopCheck());
            } else {
                ProgressHandler progress(m_connection, m_wait->stopCheck());
                // Read as they come, page 1 picked from them meanwhile: sorted below, once page 1 shows.
                firstPage = std::make_unique<ReportFirstPage>(*Report, QueryOrder);
                rows = ReportRows::fromQuery(m_connection, QueryString, {}, firstPage->follower());
            }
            noData = rows.isEmpty();
            if (noData)
                return;
            m_viewer->setDisplayGroupTree(DisplayGroupTree);
            showSorted(std::move(rows), std::move(firstPage));
        },
        [this](const AppError& error) {
            // A custom query's refusal or fault is the administrator's to mend, and a limit that a report's rows
            // met (the disk, what a custom report may hold) is for the person to know: say what it was.
            QString text = QStringLiteral("There was an ERROR while loading the Report");
            if ((OutsideQuery || error.number() == ErrorNumber::Overflow) && !error.description().isEmpty())
                text += QStringLiteral("\n\n") + error.description();
            Ui::current().msgBox(text, Ui::OkOnly);
        });
    m_wait.reset();
    if (noData)
        Ui::current().msgBox(QStringLiteral("There's no data to display on the report. Please select some "
                                            "other criteria range for the report."),
                             Ui::Question, QStringLiteral("No data to display"));
    if (!shown || noData)
        close();
}

void frmAllReports::showSorted(ReportRows rows, std::unique_ptr<ReportFirstPage> firstPage)
{
    const std::function<bool()> stop = m_wait->stopCheck();
    // Page 1 and the whole layout bear one time of printing, so page 1 stays as it was shown.
    const QDateTime printed = Clock::now();
    std::optional<ReportPreview::CountingPause> pause;
    m_firstPage = std::move(firstPage);
    try {
        if (m_firstPage && m_firstPage->layOut(rows, m_printing.screenPage(*Report), printed, stop)) {
            // Only page 1 of these rows is the report's: the viewer lays out no more of it.
            pause.emplace(*m_viewer);
            m_viewer->setReportLayout(m_firstPage->takeLayout());
            // Painted now, not when the wait next lets the windows repaint.
            m_wait->keepUpNow();
        }
        rows.sortBy(QueryOrder, [&stop] {
            if (stop())
                throw AppError(kInterrupted, QStringLiteral("interrupted"));
        });
        Report->setData(std::move(rows));
        m_printing.show(*Report, *m_viewer, stop, printed);
    } catch (...) {
        // Stopped or failed: the rest of these rows' pages is never laid out.
        m_viewer->setReportLayout(nullptr);
        m_firstPage.reset();
        throw;
    }
    m_firstPage.reset();
}

void frmAllReports::UnloadAll()
{
    // Collected first: deleting a window deletes its own child windows (menus) from the list too.
    QList<QPointer<QWidget>> windows;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() == QLatin1String("frmAllReports"))
            windows << window;
    }
    for (const QPointer<QWidget>& window : windows)
        delete window.data();
}

void frmAllReports::mnuPrinter_Click()
{
    if (Report)
        m_printing.printerSetup(*Report, *m_viewer, this);
}

void frmAllReports::mnuPrintOut_Click()
{
    if (!Report || !m_viewer->reportLayout())
        return;
    try {
        m_printing.print(*Report, *m_viewer, this);
    } catch (const AppError& error) {
        Ui::current().errorBox(error, QStringLiteral("Error#"));
    }
}

void frmAllReports::mnuClose_Click()
{
    close();
}
