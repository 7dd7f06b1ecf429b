#include "../browser/BrowserFixture.h"
#include "ConsoleSettings.h"
#include "EscOnWaitWindow.h"
#include "FakePrinters.h"
#include "PdfText.h"
#include "PrintSystem.h"
#include "ProgressDisplay.h"
#include "ReportCommands.h"
#include "ReportFixture.h"
#include "ReportLayout.h"
#include "ReportObject.h"
#include "ReportPreview.h"
#include "ReportPrinting.h"
#include "ReportWindow.h"
#include "RowsBudget.h"
#include "SmallFileSystem.h"
#include "TempDataFolder.h"
#include "WholeValues.h"
#include "Workspace.h"
#include "frmAllReports.h"
#include "frmSelectPrinter.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeView>

namespace {

QList<QWidget*> windowsNamed(const QString& name)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QList<QWidget*> found;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == name)
            found << w;
    return found;
}

frmAllReports* reportWindow()
{
    const auto windows = windowsNamed("frmAllReports");
    return windows.size() == 1 ? static_cast<frmAllReports*>(windows.front()) : nullptr;
}

QStringList groupTexts(frmAllReports* window)
{
    QStringList texts;
    const QAbstractItemModel* groups = window->findChild<QTreeView*>("tvGroupTree")->model();
    for (int i = 0; i < groups->rowCount(); ++i)
        texts << groups->index(i, 0).data().toString();
    return texts;
}

class ViewerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ui.clear();
        ASSERT_TRUE(session.CheckDatabase(fixture.path));
    }
    void TearDown() override
    {
        for (QWidget* w : windowsNamed("frmAllReports"))
            delete w;
    }
    // Lets the window run its first activation and lay out its pages.
    static void settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (frmAllReports* window = reportWindow(); window && window->viewer()->isCounting(); window = reportWindow())
            QCoreApplication::processEvents();
    }
    // One program installed on each of `computers` computers, a hundred computers to a program.
    void installPrograms(int computers)
    {
        Transaction rows(fixture.db);
        for (int i = 0; i < computers; ++i)
            fixture.insert("UninstallData", {"COMPUTERNAME", "ConfID", "Program Name"},
                           {{QStringLiteral("PC%1").arg(i), 1, QStringLiteral("Tool %1").arg(i / 100)}});
        rows.commit();
    }

    // The Installed Software report, shown and laid out whole.
    frmAllReports* openInstalledSoftware(ReportPrinting& printing)
    {
        auto* window = new frmAllReports(session.connection(), printing);
        window->Report = std::make_shared<ReportObject>(ReportCatalogue::entry(ReportCatalogue::Uninstall).definition);
        window->QueryString = ReportCatalogue::query(ReportCatalogue::entry(ReportCatalogue::Uninstall), 1);
        window->QueryOrder = ReportCatalogue::entry(ReportCatalogue::Uninstall).order;
        window->DisplayGroupTree = true;
        window->setWindowTitle("Installed Software");
        window->show();
        settle();
        return window;
    }

    ScriptedUi& ui = ScriptedUi::instance();
    ReportFixture fixture;
    RecordingMainWindow main;
    DbSession session{main, main, main, nullptr, fixture.folder.path()};
    TreeNavigation navigation{session, main, main, main};
    ConsoleSettings settings;
    Workspace workspace{session, navigation, main, main, main, nullptr, settings};
    ReportCommands commands{workspace, std::make_unique<FakePrinters>()};
};

TEST_F(ViewerTest, OpensTheReportMaximizedWithItsCaptionAndGroupTree)
{
    commands.mnuRepUninstall_Click();
    settle();
    frmAllReports* window = reportWindow();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), "Installed Software");
    EXPECT_TRUE(window->windowState() & Qt::WindowMaximized);
    EXPECT_EQ(window->viewer()->pageCount(), 1);
    EXPECT_TRUE(window->findChild<QTreeView*>("tvGroupTree")->isVisibleTo(window));
    EXPECT_EQ(groupTexts(window), QStringList({"Editor 1", "Microsoft Office 97 1"}));
    EXPECT_TRUE(windowsNamed("frmCompiling").isEmpty());
    EXPECT_FALSE(ui.busy());
    EXPECT_TRUE(ui.boxes().isEmpty());
}

TEST_F(ViewerTest, EveryFixedReportOpensWithItsCaption)
{
    using Handler = void (ReportCommands::*)();
    const std::pair<Handler, ReportCatalogue::Id> handlers[] = {
        {&ReportCommands::mnuRepBasicUser_Click, ReportCatalogue::BasicUser},
        {&ReportCommands::mnuRepUserDetailed_Click, ReportCatalogue::DetailUser},
        {&ReportCommands::mnuRepUserLogon_Click, ReportCatalogue::Logon},
        {&ReportCommands::mnuRepRAM_Click, ReportCatalogue::RAM},
        {&ReportCommands::mnuRepFixedDrive_Click, ReportCatalogue::FixedDrive},
        {&ReportCommands::mnuRepCPU_Click, ReportCatalogue::CPU},
        {&ReportCommands::mnuRepOffice_Click, ReportCatalogue::Office},
        {&ReportCommands::mnuRepOS_Click, ReportCatalogue::OS},
        {&ReportCommands::mnuRepUninstall_Click, ReportCatalogue::Uninstall},
        {&ReportCommands::mnuRepODBC_Click, ReportCatalogue::ODBC},
        {&ReportCommands::mnuRepDeviceConf_Click, ReportCatalogue::DeviceConflict},
        {&ReportCommands::mnuRepUserAgainsOS_Click, ReportCatalogue::ChartUserOS},
        {&ReportCommands::mnuRepNetPrinters_Click, ReportCatalogue::NetPrinter},
        {&ReportCommands::mnuRepNetDrives_Click, ReportCatalogue::NetDrive},
        {&ReportCommands::mnuRepNetProtocol_Click, ReportCatalogue::NetProtocol},
    };
    for (const auto& [handler, id] : handlers) {
        const ReportCatalogue::Entry& entry = ReportCatalogue::entry(id);
        (commands.*handler)();
        settle();
        frmAllReports* window = reportWindow();
        ASSERT_TRUE(window) << entry.caption.toStdString();
        EXPECT_EQ(window->windowTitle(), entry.caption);
        EXPECT_EQ(window->viewer()->pageCount(), 1) << entry.caption.toStdString();
        EXPECT_EQ(window->findChild<QTreeView*>("tvGroupTree")->isVisibleTo(window), entry.displayGroupTree);
    }
    EXPECT_TRUE(ui.boxes().isEmpty());
}

TEST_F(ViewerTest, GroupTreeEntriesJumpToTheirPages)
{
    installPrograms(300);
    commands.mnuRepUninstall_Click();
    settle();
    frmAllReports* window = reportWindow();
    ASSERT_TRUE(window);
    ReportPreview* viewer = window->viewer();
    ASSERT_GT(viewer->pageCount(), 3);
    QTreeView* tree = window->findChild<QTreeView*>("tvGroupTree");
    ASSERT_EQ(tree->model()->rowCount(), 5);
    for (int i : {3, 0, 4}) {
        const QModelIndex item = tree->model()->index(i, 0);
        emit tree->clicked(item);
        EXPECT_EQ(viewer->currentPage(), viewer->reportLayout()->groups()[size_t(i)].page)
            << item.data().toString().toStdString();
    }
}

TEST_F(ViewerTest, TheGroupTreeShowsWholeNames)
{
    const QString name = filled("Long Program Name With Many Words", 200);
    fixture.insert("UninstallData", {"COMPUTERNAME", "ConfID", "Program Name"}, {{"PC1", 1, name}});
    commands.mnuRepUninstall_Click();
    settle();
    frmAllReports* window = reportWindow();
    ASSERT_TRUE(window);
    QTreeView* tree = window->findChild<QTreeView*>("tvGroupTree");
    const QModelIndex entry = tree->model()->index(int(groupTexts(window).indexOf(name)), 0);
    EXPECT_EQ(entry.data().toString(), name);
    EXPECT_EQ(entry.data(Qt::ToolTipRole).toString(), name);
    EXPECT_EQ(tree->textElideMode(), Qt::ElideNone);
    EXPECT_GE(tree->columnWidth(0), tree->fontMetrics().horizontalAdvance(name));
    QCoreApplication::processEvents();
    EXPECT_GT(tree->horizontalScrollBar()->maximum(), 0);
}

TEST_F(ViewerTest, ReportsTheShownConfiguration)
{
    navigation.setShowConf(0);
    commands.mnuRepUninstall_Click();
    settle();
    ASSERT_TRUE(reportWindow());
    EXPECT_EQ(groupTexts(reportWindow()), QStringList({"Editor 0", "Microsoft Office 97 0"}));
}

TEST_F(ViewerTest, ReportWithoutGroupTreeHidesIt)
{
    commands.mnuRepDeviceConf_Click();
    settle();
    ASSERT_TRUE(reportWindow());
    EXPECT_FALSE(reportWindow()->findChild<QTreeView*>("tvGroupTree")->isVisibleTo(reportWindow()));
}

TEST_F(ViewerTest, ASecondReportReplacesTheFirst)
{
    commands.mnuRepRAM_Click();
    settle();
    commands.mnuRepOS_Click();
    settle();
    ASSERT_TRUE(reportWindow()) << windowsNamed("frmAllReports").size() << " report windows";
    EXPECT_EQ(reportWindow()->windowTitle(), "Operating System");
}

TEST_F(ViewerTest, NoRowsTellsSoAndLeavesNoWindow)
{
    fixture.db.execute("DELETE FROM UninstallData");
    commands.mnuRepUninstall_Click();
    settle();
    ASSERT_EQ(ui.boxes().size(), 1);
    EXPECT_EQ(ui.boxes()[0].text,
              "There's no data to display on the report. Please select some other criteria range for the report.");
    EXPECT_EQ(ui.boxes()[0].title, "No data to display");
    EXPECT_EQ(ui.boxes()[0].flags, Ui::Question);
    EXPECT_TRUE(windowsNamed("frmAllReports").isEmpty());
    EXPECT_TRUE(windowsNamed("frmCompiling").isEmpty());
    EXPECT_FALSE(ui.busy());
}

// Rows beyond the memory budget that the data folder's disk has no room for: the box says which limit stopped the
// report and why, and nothing is left on that disk.
TEST_F(ViewerTest, RowsTheDiskCannotHoldSayWhyAndLeaveNoWindow)
{
    const SmallFileSystem disk(fixture.folder.path("small"), 256 << 10);
    if (!disk.mounted())
        GTEST_SKIP() << disk.why().toStdString();
    const TempDataFolder data(disk.path());
    installPrograms(20000);
    const RowsBudget budget(64 << 10);
    commands.mnuRepUninstall_Click();
    settle();
    ASSERT_EQ(ui.boxes().size(), 1);
    EXPECT_TRUE(ui.boxes()[0].text.startsWith(
        "There was an ERROR while loading the Report\n\nThe report holds more rows than it keeps in memory"))
        << ui.boxes()[0].text.toStdString();
    EXPECT_TRUE(ui.boxes()[0].text.contains("has no room for the rest")) << ui.boxes()[0].text.toStdString();
    EXPECT_EQ(ui.boxes()[0].flags, Ui::OkOnly);
    EXPECT_TRUE(windowsNamed("frmAllReports").isEmpty());
    EXPECT_TRUE(windowsNamed("frmCompiling").isEmpty());
    EXPECT_FALSE(ui.busy());
    EXPECT_EQ(QDir(disk.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

TEST_F(ViewerTest, QueryErrorTellsSoAndLeavesNoWindow)
{
    fixture.db.execute("DROP TABLE UninstallData");
    commands.mnuRepUninstall_Click();
    settle();
    ASSERT_EQ(ui.boxes().size(), 1);
    EXPECT_EQ(ui.boxes()[0].text, "There was an ERROR while loading the Report");
    EXPECT_EQ(ui.boxes()[0].flags, Ui::OkOnly);
    EXPECT_EQ(ui.boxes()[0].title, "");
    EXPECT_TRUE(windowsNamed("frmAllReports").isEmpty());
    EXPECT_TRUE(windowsNamed("frmCompiling").isEmpty());
    EXPECT_FALSE(ui.busy());
}

TEST_F(ViewerTest, ActivatingAgainDoesNotRunTheQueryAgain)
{
    commands.mnuRepUninstall_Click();
    settle();
    ASSERT_TRUE(reportWindow());
    fixture.db.execute("DELETE FROM UninstallData");
    reportWindow()->Form_Activate();
    settle();
    ASSERT_TRUE(reportWindow());
    EXPECT_TRUE(ui.boxes().isEmpty());
    EXPECT_EQ(reportWindow()->viewer()->pageCount(), 1);
}

TEST_F(ViewerTest, WaitWindowStandsOnlyWhileTheReportIsPrepared)
{
    commands.mnuRepUninstall_Click();
    // Shown, not yet activated.
    const auto waiting = windowsNamed("frmCompiling");
    ASSERT_EQ(waiting.size(), 1);
    EXPECT_EQ(waiting.front()->windowTitle(), "Compiling Information... Please wait");
    EXPECT_TRUE(waiting.front()->isVisible());
    settle();
    EXPECT_TRUE(windowsNamed("frmCompiling").isEmpty());
}

TEST_F(ViewerTest, NoWaitWindowBesideTheCustomReportsDialog)
{
    QWidget custom;
    custom.setObjectName("frmCustomReports");
    commands.mnuRepUninstall_Click();
    EXPECT_TRUE(windowsNamed("frmCompiling").isEmpty());
    settle();
    EXPECT_TRUE(reportWindow());
}

TEST_F(ViewerTest, AnEmptyTempFolderLeftByAKilledConsoleGoesAtStart)
{
    ASSERT_TRUE(QDir().mkpath(ReportRows::tempFolder()));
    const ReportCommands started{workspace, std::make_unique<FakePrinters>()};
    EXPECT_FALSE(QFileInfo::exists(ReportRows::tempFolder()));
}

TEST_F(ViewerTest, FileMenu)
{
    commands.mnuRepRAM_Click();
    settle();
    ASSERT_TRUE(reportWindow());
    QStringList items;
    for (QAction* action : reportWindow()->menuBar()->actions().front()->menu()->actions())
        items << (action->isSeparator() ? "-" : action->objectName() + "=" + action->text());
    EXPECT_EQ(reportWindow()->menuBar()->actions().front()->text(), "&File");
    EXPECT_EQ(items, QStringList({"mnuPrinter=Printer Setup", "mnuPrintOut=Print", "-", "mnuClose=Close"}));
    reportWindow()->findChild<QAction*>("mnuClose")->trigger();
    settle();
    EXPECT_TRUE(windowsNamed("frmAllReports").isEmpty());
}

// Every kind of report window stops its queries on Esc. A table the report reads is made a view whose
// count never ends (its configuration is that count, so no filter can skip it).
struct StopCase
{
    const char* name;
    void (ReportCommands::*open)();
    const char* window;
    const char* table;
    const char* otherColumns;
    bool windowStays; // the windows with a report of their own stay, empty, as after a failure
};

const StopCase kStopCases[] = {
    {"InstalledSoftware", &ReportCommands::mnuRepUninstall_Click, "frmAllReports", "UninstallData",
     "'P' AS [Program Name], '' AS [Uninstall String]", false},
    {"PcConfiguration", &ReportCommands::mnuRepUserPCConfig_Click, "frmCRPPC", "PC",
     "'' AS [CPU DLL Description], 1 AS RAM", true},
    {"Comparison", &ReportCommands::mnuCompare_Click, "frmCRPCompare", "PC", "'' AS [CPU DLL Description], 1 AS RAM",
     true},
};

class StopTest : public ViewerTest, public ::testing::WithParamInterface<StopCase>
{
};

TEST_P(StopTest, EscOnTheWaitWindowStopsTheQueryAndNothingElseTakesInput)
{
    const StopCase& c = GetParam();
    fixture.db.execute(QStringLiteral("DROP TABLE %1").arg(c.table));
    fixture.db.execute(QStringLiteral("CREATE VIEW %1 AS WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c) "
                                      "SELECT 'PC1' AS COMPUTERNAME, count(*) AS ConfID, %2 FROM c")
                           .arg(c.table, c.otherColumns));
    EscOnWaitWindow person;
    (commands.*c.open)();
    settle();

    EXPECT_TRUE(person.pressed());
    ASSERT_EQ(ui.boxes().size(), 1);
    EXPECT_EQ(ui.boxes()[0].text, "The report was stopped.");
    EXPECT_EQ(person.typed(), "");
    person.type('y');
    EXPECT_EQ(person.typed(), "y");
    EXPECT_FALSE(ui.busy());
    EXPECT_TRUE(windowsNamed("frmCompiling").isEmpty());
    const auto windows = windowsNamed(c.window);
    ASSERT_EQ(windows.size(), c.windowStays ? 1 : 0);
    if (c.windowStays) {
        EXPECT_FALSE(static_cast<ReportWindow*>(windows.front())->report());
    }
}

INSTANTIATE_TEST_SUITE_P(Reports, StopTest, ::testing::ValuesIn(kStopCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The window on its own, with printers of the test.
class PrintTest : public ViewerTest
{
protected:
    frmAllReports* open() { return openInstalledSoftware(printing); }
    FakePrinters* printers = [] {
        auto* p = new FakePrinters;
        p->list = {{"P1", "usb://one", "Driver One", true}, {"P2", "ipp://srv/p2", "Driver Two", false}};
        return p;
    }();
    ReportPrinting printing{std::unique_ptr<PrinterBackend>(printers)};
};

TEST_F(PrintTest, ShowsTheFirstPageAtOnceAndCountsTheRestBetweenEvents)
{
    installPrograms(2000);
    auto* window = new frmAllReports(session.connection(), printing);
    window->Report = std::make_shared<ReportObject>(ReportCatalogue::entry(ReportCatalogue::Uninstall).definition);
    window->QueryString = ReportCatalogue::query(ReportCatalogue::entry(ReportCatalogue::Uninstall), 1);
    window->DisplayGroupTree = true;
    window->show();
    window->Form_Activate();
    ReportPreview* viewer = window->viewer();
    // Shown with its first page, the wait over, the rest laid out from the event loop.
    ASSERT_TRUE(viewer->reportLayout());
    EXPECT_EQ(viewer->pageCount(), 1);
    EXPECT_TRUE(viewer->isCounting());
    EXPECT_EQ(window->findChild<QLabel*>("lblPage")->text(), " Page 1 of 1+ ");
    EXPECT_TRUE(windowsNamed("frmCompiling").isEmpty());
    EXPECT_FALSE(ui.busy());
    settle();
    const int pages = viewer->pageCount();
    ASSERT_GT(pages, 20);
    EXPECT_FALSE(viewer->isCounting());
    EXPECT_EQ(window->findChild<QLabel*>("lblPage")->text(), QStringLiteral(" Page 1 of %1 ").arg(pages));
    EXPECT_EQ(groupTexts(window).size(), 22);
    // The pages printed are those counted.
    const QString path = fixture.folder.path("all.pdf");
    ReportPrinting::savePdf(*window->Report, path, QDateTime(QDate(2024, 3, 10), QTime(12, 30)));
    EXPECT_EQ(pdfPageCount(path), pages);
}

// Calls `painted` when the window's pages are first painted with a page on them.
class PageOnePainted : public QObject
{
public:
    PageOnePainted(frmAllReports& window, std::function<void()> painted)
        : m_window(window), m_painted(std::move(painted))
    {
        window.viewer()->findChild<QAbstractScrollArea*>("pageView")->viewport()->installEventFilter(this);
    }
    bool fired() const { return m_fired; }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !m_fired && m_window.viewer()->reportLayout()) {
            m_fired = true;
            m_painted();
        }
        return false;
    }

private:
    frmAllReports& m_window;
    std::function<void()> m_painted;
    bool m_fired = false;
};

// Installed Software of 3,000 more rows, which the console sorts: shown, its query not run yet.
class FirstPageWindowTest : public PrintTest
{
protected:
    frmAllReports* sortedByTheConsole(int computers = 3000)
    {
        installPrograms(computers);
        auto* window = new frmAllReports(session.connection(), printing);
        const auto& entry = ReportCatalogue::entry(ReportCatalogue::Uninstall);
        window->Report = std::make_shared<ReportObject>(entry.definition);
        window->QueryString = ReportCatalogue::query(entry, 1);
        window->QueryOrder = entry.order;
        window->DisplayGroupTree = true;
        window->show();
        return window;
    }
};

TEST_F(FirstPageWindowTest, PageOneShowsFromTheFirstRowsWhileTheWholeReportIsSortedAndLaidOut)
{
    frmAllReports* window = sortedByTheConsole();
    bool waitStood = false;
    const PageOnePainted watch(*window, [&] {
        // Painted before the whole rows are sorted: the wait still stands, and the report holds no rows yet.
        waitStood = !windowsNamed("frmCompiling").isEmpty() && window->Report->rows().isEmpty();
        EXPECT_EQ(window->viewer()->pageCount(), 1);
        EXPECT_EQ(window->findChild<QLabel*>("lblPage")->text(), " Page 1 of 1+ ");
    });
    // Painted once the window is on screen, from the query's run.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
    window->Form_Activate();
    EXPECT_TRUE(watch.fired());
    EXPECT_TRUE(waitStood);
    // Then the whole report (the fixture's three rows besides), the rest counted from the event loop.
    EXPECT_EQ(window->Report->rows().rowCount(), 3003);
    EXPECT_TRUE(windowsNamed("frmCompiling").isEmpty());
    settle();
    EXPECT_GT(window->viewer()->pageCount(), 20);
    EXPECT_EQ(groupTexts(window).size(), 32);
    EXPECT_TRUE(ui.boxes().isEmpty());
}

TEST_F(FirstPageWindowTest, EscWhilePageOneShowsStopsTheRest)
{
    frmAllReports* window = sortedByTheConsole();
    const PageOnePainted watch(*window, [] {
        const auto wait = windowsNamed("frmCompiling");
        ASSERT_EQ(wait.size(), 1);
        QTest::keyClick(wait.front()->windowHandle(), Qt::Key_Escape);
    });
    // The window runs its query from the event loop, and is gone once stopped.
    settle();
    EXPECT_TRUE(watch.fired());
    ASSERT_EQ(ui.boxes().size(), 1);
    EXPECT_EQ(ui.boxes()[0].text, "The report was stopped.");
    EXPECT_FALSE(ui.busy());
    EXPECT_TRUE(windowsNamed("frmCompiling").isEmpty());
    EXPECT_TRUE(windowsNamed("frmAllReports").isEmpty());
}

// Esc while rows without end are read, page 1 picked from them meanwhile: the picking stops with the reading,
// before the rows go.
TEST_F(FirstPageWindowTest, EscWhileTheRowsAreReadStopsThePickingToo)
{
    fixture.db.execute(QStringLiteral("DROP TABLE UninstallData"));
    fixture.db.execute(QStringLiteral(
        "CREATE VIEW UninstallData AS WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c) "
        "SELECT 'PC' || (x % 97) AS COMPUTERNAME, 1 AS ConfID, 'Program ' || (x % 89) AS [Program Name], "
        "'u.exe' AS [Uninstall String] FROM c"));
    EscOnWaitWindow person;
    sortedByTheConsole(0);
    settle();
    EXPECT_TRUE(person.pressed());
    ASSERT_EQ(ui.boxes().size(), 1);
    EXPECT_EQ(ui.boxes()[0].text, "The report was stopped.");
    EXPECT_FALSE(ui.busy());
    EXPECT_TRUE(windowsNamed("frmCompiling").isEmpty());
    EXPECT_TRUE(windowsNamed("frmAllReports").isEmpty());
}

TEST_F(PrintTest, PrintThroughTheDialogToPdf)
{
    frmAllReports* window = open();
    const QString path = fixture.folder.path("printed.pdf");
    printing.printer().setOutputFormat(QPrinter::PdfFormat);
    printing.printer().setOutputFileName(path);

    ui.queuePrinter(false);
    window->findChild<QAction*>("mnuPrintOut")->trigger();
    EXPECT_FALSE(QFile::exists(path));

    ui.queuePrinter(true);
    window->findChild<QAction*>("mnuPrintOut")->trigger();
    ASSERT_TRUE(QFile::exists(path));
    EXPECT_EQ(pdfPageCount(path), 1);
    const QString text = pdfText(path);
    EXPECT_TRUE(text.contains("Installed Software"));
    EXPECT_TRUE(text.contains("Uninstall Command"));
    EXPECT_TRUE(text.contains("editor.exe /x"));
    EXPECT_TRUE(ui.boxes().isEmpty());
}

// A name in a folder others share (1777) may be a link that someone planted: the PDF replaces the link,
// and neither the file it points to nor a file where a dangling one points is written.
TEST_F(PrintTest, PrintToPdfReplacesALinkAtItsNameAndNeverWritesThroughIt)
{
    frmAllReports* window = open();
    const QString shared = fixture.folder.path("shared");
    ASSERT_TRUE(QDir().mkpath(shared));
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
    const QString victim = fixture.folder.write("home/notes.txt", "someone's own notes");
    struct Case
    {
        const char* name;
        QString pointsTo;
    };
    for (const Case& c : {Case{"linked.pdf", victim}, Case{"dangling.pdf", fixture.folder.path("home/made.pdf")}}) {
        const QString path = shared + "/" + c.name;
        ASSERT_EQ(::symlink(QFile::encodeName(c.pointsTo).constData(), QFile::encodeName(path).constData()), 0);
        printing.printer().setOutputFormat(QPrinter::PdfFormat);
        printing.printer().setOutputFileName(path);
        ui.queuePrinter(true);
        window->findChild<QAction*>("mnuPrintOut")->trigger();
        EXPECT_FALSE(QFileInfo(path).isSymLink()) << c.name;
        EXPECT_EQ(pdfPageCount(path), 1) << c.name;
    }
    QFile notes(victim);
    ASSERT_TRUE(notes.open(QIODevice::ReadOnly));
    EXPECT_EQ(notes.readAll(), "someone's own notes");
    EXPECT_FALSE(QFileInfo::exists(fixture.folder.path("home/made.pdf")));
    EXPECT_TRUE(ui.boxes().isEmpty());
}

// A long print run waits as a report's preparing does: Esc on the wait window stops it at once.
TEST_F(PrintTest, EscDuringAPrintRunStopsIt)
{
    installPrograms(20000);
    frmAllReports* window = open();
    const QString path = fixture.folder.path("stopped.pdf");
    fixture.folder.write("stopped.pdf", "%PDF of an earlier run");
    printing.printer().setOutputFormat(QPrinter::PdfFormat);
    printing.printer().setOutputFileName(path);
    // Esc once the pages are laid out: while they are painted.
    EscOnWaitWindow person([&] { return window->viewer()->reportLayout()->isComplete(); });
    ui.queuePrinter(true);
    window->findChild<QAction*>("mnuPrintOut")->trigger();
    ASSERT_TRUE(person.pressed());
    EXPECT_LT(person.sincePressed(), 500);
    ASSERT_EQ(ui.boxes().size(), 1);
    EXPECT_EQ(ui.boxes()[0].text, "The report was stopped.");
    EXPECT_EQ(person.typed(), "");
    // Not one page of the run stays behind: the earlier file is as it was, and alone.
    QFile earlier(path);
    ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
    EXPECT_EQ(earlier.readAll(), "%PDF of an earlier run");
    EXPECT_EQ(QDir(fixture.folder.path()).entryList({"stopped*"}, QDir::Files | QDir::Hidden),
              QStringList({"stopped.pdf"}));
}

TEST_F(PrintTest, ThePreviewShowsThePagesThatPrint)
{
    for (int i = 0; i < 300; ++i)
        fixture.insert("UninstallData", {"COMPUTERNAME", "ConfID", "Program Name", "Uninstall String"},
                       {{QStringLiteral("PC%1").arg(i), 1, QStringLiteral("Tool %1").arg(i / 100), "tool.exe /x"}});
    QPrinter& printer = printing.printer();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(QPageSize::A5));
    printer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Point);
    frmAllReports* window = open();
    ReportPreview* viewer = window->viewer();

    // Laid out on the printer's paper, with margins of at least half an inch.
    QPageLayout page = viewer->reportLayout()->pageLayout();
    EXPECT_EQ(page.pageSize().id(), QPageSize::A5);
    EXPECT_EQ(page.margins(QPageLayout::Point), QMarginsF(36, 36, 36, 36));
    const int pages = viewer->pageCount();
    ASSERT_GT(pages, 3);
    EXPECT_EQ(window->findChild<QLabel*>("lblPage")->text(), QStringLiteral(" Page 1 of %1 ").arg(pages));
    const QString path = fixture.folder.path("printed.pdf");
    printer.setOutputFileName(path);
    ui.queuePrinter(true);
    window->findChild<QAction*>("mnuPrintOut")->trigger();
    EXPECT_EQ(pdfPageCount(path), pages);
    EXPECT_TRUE(pdfText(path, pages).contains(QStringLiteral("Page %1 of %1").arg(pages)));

    // Other paper and margins chosen in the print dialog: the preview shows the pages that now print.
    viewer->setCurrentPage(2);
    ui.queuePrinterChoice([](QPrinter& chosen) {
        chosen.setPageSize(QPageSize(QPageSize::Letter));
        chosen.setPageMargins(QMarginsF(20, 20, 20, 20), QPageLayout::Point);
        return true;
    });
    window->findChild<QAction*>("mnuPrintOut")->trigger();
    page = viewer->reportLayout()->pageLayout();
    EXPECT_EQ(page.pageSize().id(), QPageSize::Letter);
    EXPECT_EQ(page.margins(QPageLayout::Point), QMarginsF(20, 20, 20, 20));
    EXPECT_LT(viewer->pageCount(), pages);
    EXPECT_EQ(pdfPageCount(path), viewer->pageCount());
    EXPECT_EQ(viewer->currentPage(), 2);
    EXPECT_TRUE(ui.boxes().isEmpty());
}

TEST_F(PrintTest, PaperChosenInPrinterSetupLaysThePreviewOut)
{
    printing.printer().setOutputFormat(QPrinter::PdfFormat);
    printing.printer().setPageSize(QPageSize(QPageSize::A4));
    frmAllReports* window = open();
    EXPECT_EQ(window->viewer()->reportLayout()->pageLayout().pageSize().id(), QPageSize::A4);
    ui.queueModal([this](QDialog& dialog) {
        ui.queuePrinterChoice([](QPrinter& chosen) {
            chosen.setPageSize(QPageSize(QPageSize::A3));
            return true;
        });
        dialog.findChild<QPushButton*>("BTNSetup")->click();
        dialog.findChild<QPushButton*>("cmdOK")->click();
        return dialog.result();
    });
    window->findChild<QAction*>("mnuPrinter")->trigger();
    EXPECT_EQ(window->viewer()->reportLayout()->pageLayout().pageSize().id(), QPageSize::A3);
}

TEST_F(PrintTest, ALongProgramNameIsPrintedWholeInItsGroupHeader)
{
    const QString name(255, 'P');
    fixture.insert("UninstallData", {"COMPUTERNAME", "ConfID", "Program Name", "Uninstall String"},
                   {{"PC1", 1, name, filled("C:\\Program Files\\Vendor\\uninstall.exe /quiet", 255)}});
    printing.printer().setOutputFormat(QPrinter::PdfFormat);
    frmAllReports* window = open();
    const QString path = fixture.folder.path("printed.pdf");
    printing.printer().setOutputFileName(path);
    ui.queuePrinter(true);
    window->findChild<QAction*>("mnuPrintOut")->trigger();
    EXPECT_FALSE(pdfText(path).contains(QChar(0x2026)));
    EXPECT_EQ(valuesNotWhole(*window->Report, path), QStringList());
    EXPECT_TRUE(pdfDrawnText(path).contains(name));
}

TEST_F(PrintTest, PrinterSetupPassesTheChosenPrinterToTheReport)
{
    frmAllReports* window = open();
    ui.queueModal([](QDialog& dialog) {
        dialog.findChild<QListWidget*>("LSTPrinters")->setCurrentRow(1);
        dialog.findChild<QPushButton*>("cmdOK")->click();
        return dialog.result();
    });
    window->findChild<QAction*>("mnuPrinter")->trigger();
    EXPECT_EQ(window->Report->printerName(), "P2");
    EXPECT_EQ(printers->defaults, QStringList({"P1", "P2"}));

    // The dialog stays loaded: shown again it is not rebuilt, and Cancel keeps the strings.
    ui.queueModal([](QDialog& dialog) {
        dialog.findChild<QPushButton*>("Command1")->click();
        return dialog.result();
    });
    window->findChild<QAction*>("mnuPrinter")->trigger();
    EXPECT_EQ(window->Report->printerName(), "P2");
    EXPECT_EQ(printers->listed, 1);
    delete window;
    EXPECT_EQ(printing.selectPrinter().PrinterName, "P2");
}

} // namespace

namespace {

// Printing through the machine's print system as a person does: the printer list shows the queue, Select
// Printer chooses it, and the queue gets the report whole, or nothing of a run that was stopped.
class SystemPrintTest : public ViewerTest
{
protected:
    void SetUp() override
    {
        ViewerTest::SetUp();
        if (!system.failure().isEmpty())
            GTEST_SKIP() << system.failure().toStdString();
    }
    PrintSystem system;
    ReportPrinting printing;
};

TEST_F(SystemPrintTest, TheQueueGetsTheReportWholeOrNothing)
{
    installPrograms(300);
    frmAllReports* window = openInstalledSoftware(printing);
    bool listed = false;
    ui.queueModal([&](QDialog& dialog) {
        auto* list = dialog.findChild<QListWidget*>("LSTPrinters");
        const QList<QListWidgetItem*> queue = list->findItems("VandPDF on vandfile:", Qt::MatchStartsWith);
        listed = queue.size() == 1;
        if (listed)
            list->setCurrentItem(queue.front());
        dialog.findChild<QPushButton*>("cmdOK")->click();
        return dialog.result();
    });
    window->findChild<QAction*>("mnuPrinter")->trigger();
    EXPECT_TRUE(listed);
    ASSERT_EQ(window->Report->printerName(), "VandPDF");
    ASSERT_EQ(printing.printer().outputFormat(), QPrinter::NativeFormat);
    ui.queuePrinter(true);
    window->findChild<QAction*>("mnuPrintOut")->trigger();
    ASSERT_TRUE(system.idle()) << system.errorLog().toStdString();
    EXPECT_EQ(system.jobs().count('\n'), 0) << system.jobs().toStdString();
    EXPECT_EQ(pdfPageCount(system.output()), window->viewer()->pageCount()) << system.errorLog().toStdString();
    delete window;
    QFile::remove(system.output());

    // A run stopped while its pages are painted: the queue gets no job.
    installPrograms(20000);
    window = openInstalledSoftware(printing);
    EscOnWaitWindow person([&] { return window->viewer()->reportLayout()->isComplete(); });
    ui.queuePrinter(true);
    window->findChild<QAction*>("mnuPrintOut")->trigger();
    ASSERT_TRUE(person.pressed());
    ASSERT_TRUE(system.idle());
    EXPECT_EQ(system.jobs().count('\n'), 0) << system.jobs().toStdString();
    EXPECT_FALSE(QFile::exists(system.output()));
}

} // namespace
