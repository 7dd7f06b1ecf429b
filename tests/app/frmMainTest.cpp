/*
 * Drives the main window through load, unload, toolbar, menu, splitter and layout scenarios, and
 * checks both what it shows and what it writes to the settings store. SpyMain replaces the
 * activation hook and command dispatch, so a test reads the ordered `calls` log instead of running
 * real commands. Settings are seeded as raw text with store() before Form_Load and read back with
 * setting(), usually after close, which is when unload writes placement. Tests that depend on real
 * geometry show the window and wait until it is exposed or active before measuring or closing it.
 */
#include "frmMain.h"
#include "DbSession.h"
#include "FlagPopup.h"
#include "ListView.h"
#include "MenuStates.h"
#include "ScriptedUi.h"
#include "StoredSettings.h"
#include "TempConfig.h"
#include "TreeNavigation.h"
#include "TreeView.h"
#include "Twips.h"
#include "frmAbout.h"

#include <QAccessible>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressBar>
#include <QScreen>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

// Records the open sequence and the commands run.
class SpyMain : public frmMain
{
public:
    // Ordered log: "activate" for each activation and, for each dispatched command, its item name,
    // such as "mnuListViewMode(2)".
    QStringList calls;
    // Stands in for the open sequence, so a test can see that it ran without it opening anything.
    void Form_Activate() override { calls << QStringLiteral("activate"); }

protected:
    // Receives each dispatched command item; the tests compare these names with the handler they
    // expect a button or shortcut to reach.
    void commandRun(const QString& item) override { calls << item; }
};

class MainWindow : public testing::Test
{
protected:
    // Clears the message boxes recorded by the scripted UI, so boxes() in a test shows only that
    // test's boxes.
    void SetUp() override { ScriptedUi::instance().clear(); }
    // Writes each value as raw Latin-1 text, so malformed values such as "xyz" reach the loader
    // unchanged.
    static void store(std::initializer_list<std::pair<Setting, const char*>> values)
    {
        for (const auto& [setting, value] : values)
            storeRaw(setting, QString::fromLatin1(value));
    }
    // "(none)" marks a setting that was never written, so it can be told apart from one stored as
    // empty text.
    static QString setting(Setting setting) { return stored(setting, QStringLiteral("(none)")); }

    // gtest builds a fresh fixture for every test, so each test gets its own TempConfig.
    TempConfig config;
};

TEST_F(MainWindow, AFreshLoadPlacesTheWindowShowsEveryBarAndReportMode)
{
    SpyMain window;
    window.Form_Load();

    EXPECT_EQ(window.windowTitle(), QStringLiteral("VAND Professional Administration Module"));
    // Placement is kept in twips; twips::toPixels converts the expected values into the pixels the
    // widget reports.
    EXPECT_EQ(window.pos(), QPoint(twips::toPixels(1000), twips::toPixels(1000)));
    EXPECT_EQ(window.size(), QSize(twips::toPixels(6500), twips::toPixels(6500)));
    for (QWidget* bar : {static_cast<QWidget*>(window.tbToolBar()), static_cast<QWidget*>(window.pgbLoaded()),
                         static_cast<QWidget*>(window.statusBar())})
        EXPECT_TRUE(bar->isVisibleTo(&window)) << bar->objectName().toStdString();
    for (const char* item : {"mnuViewToolbar", "mnuViewStatusBar", "mnuProgress", "mnuViewLineUpIcons"})
        EXPECT_TRUE(window.menuItem(QString::fromLatin1(item))->isChecked()) << item;
    EXPECT_TRUE(window.lvListView()->autoArrange());
    EXPECT_EQ(window.lvListView()->viewMode(), ListView::Report);
    // Report view shows in two places: the checked toolbar button at index 8 and the checked
    // fourth item (index 3) of mnuListViewMode.
    EXPECT_TRUE(window.toolButton(8)->isChecked());
    EXPECT_TRUE(window.menuItem(QStringLiteral("mnuListViewMode"), 3)->isChecked());
    EXPECT_EQ(window.showConf(), 1);
    // A single entry means the load ran the open sequence once and dispatched no command.
    EXPECT_EQ(window.calls, QStringList{QStringLiteral("activate")});
    EXPECT_TRUE(window.session().opensAtNextActivation());
    for (const Setting toggle : {Setting::ViewProg, Setting::ViewStatus, Setting::ViewTool, Setting::ViewLineUp})
        EXPECT_EQ(setting(toggle), QStringLiteral("1")) << ConsoleSettings::key(toggle).toStdString();
    // APPPATH is written during the load; "(none)" here would mean it was never stored.
    EXPECT_NE(setting(Setting::APPPATH), QStringLiteral("(none)"));
    EXPECT_EQ(window.settings().text(Setting::ImportDir), QString());
    EXPECT_EQ(window.settings().int16(Setting::ImportTimeNum), 0);

    // The frame as other folders find it.
    EXPECT_EQ(window.menuBar()->actions().size(), 5);
    // Other code finds the tree and the list by object name, so these names must resolve to the
    // same widgets the accessors return.
    EXPECT_EQ(window.findChild<TreeView*>(QStringLiteral("tvTreeView")), window.tvTreeView());
    EXPECT_EQ(window.findChild<ListView*>(QStringLiteral("lvListView")), window.lvListView());
    EXPECT_EQ(window.findChild<QProgressBar*>(QStringLiteral("pgbLoaded"))->maximum(), 100);
    EXPECT_EQ(window.statusText(), QStringLiteral("Status"));
    EXPECT_EQ(window.imlTree().keys().size(), 14);
    EXPECT_EQ(window.toolButton(QStringLiteral("ConfID0"))->toolTip(),
              QStringLiteral("Show Original Configuration (Ctrl-O)"));
    EXPECT_TRUE(window.toolButton(4)->isSeparator());
    EXPECT_EQ(window.menuItem(QStringLiteral("mnuFileRemoveComp"))->shortcut(),
              QKeySequence(QStringLiteral("Shift+Del")));
    // QWidget::actions() includes separators, so the count of 15 covers them too.
    EXPECT_EQ(window.popupMenu(QStringLiteral("mnuPopupR"))->actions().size(), 15);
    // A clean load raises no message box.
    EXPECT_TRUE(ScriptedUi::instance().boxes().isEmpty());
}

// A malformed or out-of-range value falls back to its default, and valid values next to it are
// still used. "xyz" for the left edge gives 1000, a width of 8000 is used as stored, "2" and
// "maybe" for the toggles become "1" and are written back, view mode 7 becomes report, and "abc"
// for the import number becomes 0. Whatever ShowConf holds, showConf() reads 1.
TEST_F(MainWindow, BadStoredValuesFallBackToTheirDefaultsAndTheLoadGoesOn)
{
    store({{Setting::MainLeft, "xyz"},
           {Setting::MainWidth, "8000"},
           {Setting::ViewTool, "0"},
           {Setting::ViewProg, "2"},
           {Setting::ViewStatus, "maybe"},
           {Setting::ViewMode, "7"},
           {Setting::ImportTimeNum, "abc"},
           {Setting::ImportTime, "9"},
           {Setting::ShowConf, "0"},
           {Setting::ImportDir, "/inv/data"}});
    SpyMain window;
    window.Form_Load();

    // Bad values are replaced without telling the user.
    EXPECT_TRUE(ScriptedUi::instance().boxes().isEmpty());
    EXPECT_EQ(window.calls, QStringList{QStringLiteral("activate")}); // the open sequence still runs
    EXPECT_EQ(window.x(), twips::toPixels(1000));
    EXPECT_EQ(window.width(), twips::toPixels(8000));
    EXPECT_FALSE(window.tbToolBar()->isVisibleTo(&window));
    EXPECT_FALSE(window.menuItem(QStringLiteral("mnuViewToolbar"))->isChecked());
    // "0" is a valid toggle value, so it is kept in storage and the toolbar stays hidden.
    EXPECT_EQ(setting(Setting::ViewTool), QStringLiteral("0"));
    // Invalid toggle values are overwritten with "1" during the load, not only at unload.
    EXPECT_EQ(setting(Setting::ViewProg), QStringLiteral("1"));
    EXPECT_EQ(setting(Setting::ViewStatus), QStringLiteral("1"));
    EXPECT_EQ(window.lvListView()->viewMode(), ListView::Report);
    EXPECT_EQ(window.settings().int16(Setting::ImportTimeNum), 0);
    EXPECT_EQ(window.settings().int16(Setting::ImportTime), 0);
    EXPECT_EQ(window.settings().text(Setting::ImportDir), QStringLiteral("/inv/data"));
    EXPECT_EQ(window.showConf(), 1);
}

// Each pass reseeds the same values. In the normal pass, unload saves the moved left edge (3000),
// the held import folder and ShowConf 1. In the minimized pass those keep their seeded values. The
// view mode is saved as "2" in both passes.
TEST_F(MainWindow, UnloadSavesPlacementOnlyWhenNotMinimizedButAlwaysTheViewMode)
{
    for (const bool minimized : {true, false}) {
        SCOPED_TRACE(minimized ? "minimized" : "normal");
        // Reseeding restores every value the earlier pass could have overwritten, so the two
        // passes start from the same store.
        store({{Setting::MainLeft, "2000"},
               {Setting::MainTop, "2100"},
               {Setting::MainWidth, "7000"},
               {Setting::MainHeight, "7100"},
               {Setting::ShowConf, "0"},
               {Setting::ImportDir, "/old"},
               {Setting::ViewMode, "3"}});
        {
            SpyMain window;
            window.Form_Load();
            // hold() changes the setting only in memory. It reaches storage only through unload,
            // which is why the minimized pass still finds "/old".
            window.settings().hold(Setting::ImportDir, QStringLiteral("/new"));
            window.move(twips::toPixels(3000), twips::toPixels(3000));
            // List view is stored as "2", the same index that mnuListViewMode uses.
            window.lvListView()->setViewMode(ListView::List);
            if (minimized)
                window.setWindowState(Qt::WindowMinimized);
            window.close();
            // Read while the window still exists: close sets this text before the window is
            // destroyed at the end of the block.
            EXPECT_EQ(window.statusText(), QStringLiteral("Closing VAND Admin..."));
        }
        // Checked after the block, so the window has unloaded and been destroyed.
        EXPECT_EQ(setting(Setting::ViewMode), QStringLiteral("2"));
        EXPECT_EQ(setting(Setting::MainLeft), minimized ? QStringLiteral("2000") : QStringLiteral("3000"));
        // 7100 twips goes to whole pixels at load and back to twips at unload, so the saved value
        // may be a few twips off; the tolerance of 15 covers that rounding.
        EXPECT_NEAR(setting(Setting::MainHeight).toDouble(), 7100, 15); // whole pixels in between
        EXPECT_EQ(setting(Setting::ImportDir), minimized ? QStringLiteral("/old") : QStringLiteral("/new"));
        // Unload saves showConf(), which is 1 after the load whatever was seeded.
        EXPECT_EQ(setting(Setting::ShowConf), minimized ? QStringLiteral("0") : QStringLiteral("1"));
    }
}

// The placement saved at exit, converted back to pixels, must equal the geometry the window had
// when it closed. The next window loaded from it must take that same rectangle. "maximized again"
// starts from a placement that a maximized exit itself saved, so it shows that saving from a
// maximized window can be repeated.
TEST_F(MainWindow, TheNextStartPutsTheWindowWhereItWasAtExitMaximizedOrNot)
{
    struct Exit
    {
        const char* name;
        Qt::WindowState state;
    };
    const Exit exits[] = {{"maximized", Qt::WindowMaximized},
                          {"maximized again", Qt::WindowMaximized},
                          {"normal", Qt::WindowNoState},
                          {"full screen", Qt::WindowFullScreen}};
    for (const Exit& exit : exits) {
        SCOPED_TRACE(exit.name);
        QRect left;
        {
            frmMain window;
            window.Form_Load();
            window.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
            // setWindowState is carried out by the window system asynchronously, so the test waits
            // until the frame fills the available area, or the whole screen in full-screen mode,
            // before it records anything.
            if (exit.state != Qt::WindowNoState) {
                window.setWindowState(exit.state);
                const QScreen* screen = window.screen();
                const QRect area =
                    exit.state == Qt::WindowFullScreen ? screen->geometry() : screen->availableGeometry();
                ASSERT_TRUE(QTest::qWaitFor([&] { return window.frameGeometry() == area; }));
            }
            // The rectangle the window has just before it closes is what unload must store.
            left = QRect(window.pos(), window.size());
            window.close();
        }
        // Each edge is compared as pixels after twips::toPixels, so the stored twips must convert
        // back to exactly the recorded pixels.
        EXPECT_EQ(twips::toPixels(setting(Setting::MainLeft).toDouble()), left.x());
        EXPECT_EQ(twips::toPixels(setting(Setting::MainTop).toDouble()), left.y());
        EXPECT_EQ(twips::toPixels(setting(Setting::MainWidth).toDouble()), left.width());
        EXPECT_EQ(twips::toPixels(setting(Setting::MainHeight).toDouble()), left.height());

        frmMain next;
        next.Form_Load();
        next.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&next));
        // The next start reproduces the geometry the window had at exit, even when that was a
        // maximized or full-screen one.
        EXPECT_EQ(QRect(next.pos(), next.size()), left);
    }
}

// Unload closes every dialog parented to the main window, whether shown or never shown. It leaves
// a separate top-level widget open, even one whose object name looks like one of the program's
// forms. WA_DeleteOnClose makes each close a deferred delete, so a QPointer that turns null after
// the deletes are flushed shows that the dialog was closed.
TEST_F(MainWindow, UnloadClosesTheWindowsItOwnsAndNoOther)
{
    // Allocated on the heap so it can be closed and checked, then deleted explicitly; Qt deletes
    // any remaining children with it.
    auto* window = new SpyMain;
    window->Form_Load();
    window->show();
    QPointer<QDialog> shown = new QDialog(window);
    shown->setAttribute(Qt::WA_DeleteOnClose);
    shown->show();
    // Never shown: unload must close hidden owned dialogs as well.
    QPointer<QDialog> hidden = new QDialog(window);
    hidden->setObjectName(QStringLiteral("frmPing"));
    hidden->setAttribute(Qt::WA_DeleteOnClose);
    // Not the main window's, whatever its name says.
    QWidget unrelated;
    unrelated.setObjectName(QStringLiteral("frmSplash"));
    unrelated.show();

    window->close();
    // Runs the deletes that WA_DeleteOnClose queued on close; without this the QPointers would
    // still hold their dialogs.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(shown.isNull());
    EXPECT_TRUE(hidden.isNull());
    EXPECT_TRUE(unrelated.isVisible());
    // Closing only hides the main window here, so it can still be queried before the explicit
    // delete.
    EXPECT_FALSE(window->isVisible());
    delete window;
}

// Each toolbar key must dispatch exactly one command, the one named as its handler. Pressing the
// view buttons also saves the view mode at once, and ViewDetails is the last view button pressed,
// so mode 3 remains.
TEST_F(MainWindow, ToolbarButtonsDispatchByKey)
{
    SpyMain window;
    window.Form_Load();
    const std::pair<const char*, const char*> cases[] = {
        {"Copy", "mnuCopy"},
        {"Delete", "mnuFileDelete"},
        {"ViewLarge", "mnuListViewMode(0)"},
        {"ViewSmall", "mnuListViewMode(1)"},
        {"ViewList", "mnuListViewMode(2)"},
        {"ViewDetails", "mnuListViewMode(3)"},
        {"ConfID0", "mnuConfig(0)"},
        {"ConfID1", "mnuConfig(1)"},
        {"Props", "mnuProperties"},
        // Last: Quick Import runs the open sequence, which disables the database commands here.
        {"Import", "mnuQuickImport"},
    };
    for (const auto& [key, handler] : cases) {
        window.calls.clear();
        // trigger() runs the button's action as a click would, and the window maps the key to its
        // handler.
        window.toolButton(QString::fromLatin1(key))->trigger();
        EXPECT_EQ(window.calls, QStringList{QString::fromLatin1(handler)}) << key;
    }
    // Saved immediately on the click, not at unload, because the window is never closed in this
    // test.
    EXPECT_EQ(setting(Setting::ViewMode), QStringLiteral("3"));
    EXPECT_TRUE(window.menuItem(QStringLiteral("mnuListViewMode"), 3)->isChecked());
    EXPECT_FALSE(window.toolButton(5)->isChecked());

    window.calls.clear();
    window.tbToolBar_ButtonClick(QStringLiteral("copy")); // keys compare exactly
    // An empty key matches no button and dispatches nothing.
    window.tbToolBar_ButtonClick(QString());
    EXPECT_TRUE(window.calls.isEmpty());
}

// A screen reader names each toolbar button by what its tooltip says.
TEST_F(MainWindow, EveryToolbarButtonHasAnAccessibleName)
{
    frmMain window;
    int buttons = 0;
    // Separators have no button widget and are skipped; the remaining 10 real buttons are checked.
    for (QAction* action : window.tbToolBar()->actions()) {
        if (action->isSeparator())
            continue;
        QAccessibleInterface* button =
            QAccessible::queryAccessibleInterface(window.tbToolBar()->widgetForAction(action));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(QAccessible::Name), action->toolTip()) << action->objectName().toStdString();
        // Checked on its own because an empty tooltip and an empty accessible name would pass the
        // comparison above.
        EXPECT_FALSE(action->toolTip().isEmpty());
        ++buttons;
    }
    EXPECT_EQ(buttons, 10);
}

// The list shows a header only with columns to name: before a node is clicked it shows none, rather
// than one blank section.
TEST_F(MainWindow, TheListShowsAHeaderOnlyWithColumns)
{
    frmMain window;
    window.Form_Load();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTreeView* report = window.lvListView()->reportView();
    EXPECT_TRUE(report->isHeaderHidden());
    window.lvListView()->addColumn(QStringLiteral("Computer Name"));
    EXPECT_FALSE(report->isHeaderHidden());
    window.lvListView()->addColumn(QStringLiteral("User"));
    // Removing every column hides the header again.
    window.lvListView()->clearColumns();
    EXPECT_TRUE(report->isHeaderHidden());
    // A fill batch that adds a column and a row also leaves the header visible at its end.
    window.lvListView()->beginFill();
    window.lvListView()->addColumn(QStringLiteral("Computer Name"));
    window.lvListView()->addItem(QStringLiteral("PC1?MAIN"), QStringLiteral("PC1"));
    window.lvListView()->endFill();
    EXPECT_FALSE(report->isHeaderHidden());
}

// A window left where the load placed it keeps the place as stored, whatever the pixels in between
// (1000 twips are 66.7 pixels); an edge that moved is saved where it went.
TEST_F(MainWindow, AWindowLeftInPlaceKeepsItsStoredPlace)
{
    // The in-place pass runs first and must save exactly 1000, although 1000 twips is not a whole
    // number of pixels. The moved pass shifts one pixel right and must save twips::fromPixels of
    // the new pixel edge. The top, width and height are untouched in both passes and stay at their
    // exact defaults.
    for (const bool moved : {false, true}) {
        SCOPED_TRACE(moved ? "moved" : "in place");
        {
            frmMain window;
            window.Form_Load();
            window.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
            if (moved)
                window.move(window.pos() + QPoint(1, 0));
            window.close();
        }
        EXPECT_EQ(setting(Setting::MainLeft),
                  moved ? QString::number(twips::fromPixels(twips::toPixels(1000) + 1)) : QStringLiteral("1000"));
        EXPECT_EQ(setting(Setting::MainTop), QStringLiteral("1000"));
        EXPECT_EQ(setting(Setting::MainWidth), QStringLiteral("6500"));
        EXPECT_EQ(setting(Setting::MainHeight), QStringLiteral("6500"));
        // Puts the left edge back to its default, so any pass after this one starts from the
        // default placement.
        store({{Setting::MainLeft, "1000"}});
    }
}

// For each shortcut the parent menu is enabled, disabled, then enabled again. A key sequence sent
// to the active window reaches its handler only while that menu is enabled, and it works again
// once the menu returns.
TEST_F(MainWindow, ShortcutsAreDeadWhileTheirMenuIsDisabled)
{
    SpyMain window;
    window.Form_Load();
    window.show();
    window.activateWindow();
    // Window shortcuts fire only in the active window, so the test waits for activation before
    // sending keys.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    struct Case
    {
        const char* menu;
        QKeySequence keys;
        const char* handler;
    };
    const Case cases[] = {
        {"mnuEdit", QKeySequence(QStringLiteral("Ctrl+C")), "mnuCopy"},
        {"mnuEdit", QKeySequence(Qt::Key_Delete), "mnuFileDelete"},
        {"mnuEdit", QKeySequence(Qt::Key_F11), "mnuProperties"},
        {"mnuShow", QKeySequence(QStringLiteral("Ctrl+O")), "mnuConfig(0)"},
        {"mnuView", QKeySequence(QStringLiteral("Ctrl+U")), "mnuConfig(1)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.handler);
        const QString menu = QString::fromLatin1(c.menu);
        for (const bool enabled : {true, false, true}) {
            window.setMenuEnabled(menu, enabled);
            // Cleared for each state, so each key press is judged on its own.
            window.calls.clear();
            QTest::keySequence(&window, c.keys);
            EXPECT_EQ(window.calls, enabled ? QStringList{QString::fromLatin1(c.handler)} : QStringList()) << enabled;
        }
    }
    // An item disabled on its own stays disabled when its menu comes back.
    window.setMenuEnabled(QStringLiteral("mnuCopy"), false);
    window.setMenuEnabled(QStringLiteral("mnuEdit"), false);
    window.setMenuEnabled(QStringLiteral("mnuEdit"), true);
    // Re-enabling a menu must restore each item's own state rather than enable every item, so
    // mnuCopy stays off and mnuFileDelete comes back.
    EXPECT_FALSE(window.menuItem(QStringLiteral("mnuCopy"))->isEnabled());
    EXPECT_TRUE(window.menuItem(QStringLiteral("mnuFileDelete"))->isEnabled());
}

// Pressing on the grip starts a drag and shows the bar. Dragging towards 200 twips stops the bar
// at 500 twips. Releasing hides the bar, stores 1500 as the splitter's left edge and sizes the
// tree to 1500 twips.
TEST_F(MainWindow, TheSplitterDragStopsAtTheBarLimitsAndLaysOutOnRelease)
{
    SpyMain window;
    window.Form_Load();
    // A width of 9000 twips leaves room for the drag to reach the limit.
    window.resize(twips::toPixels(9000), twips::toPixels(6500));
    window.show();
    QWidget* grip = window.findChild<QWidget*>(QStringLiteral("imgSplitter"));
    QWidget* bar = window.findChild<QWidget*>(QStringLiteral("picSplitter"));
    auto send = [grip](QEvent::Type type, int x) {
        QMouseEvent event(type, QPointF(x, 5), grip->mapToGlobal(QPointF(x, 5)), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(grip, &event);
    };
    send(QEvent::MouseButtonPress, 1);
    EXPECT_TRUE(window.SplitterMoving);
    EXPECT_TRUE(bar->isVisible());
    // The local x places the cursor at 200 twips within the grip's parent, left of the limit, so
    // the bar stops at 500 twips.
    send(QEvent::MouseMove, twips::toPixels(200) - grip->x());
    EXPECT_EQ(bar->x(), twips::toPixels(500));
    send(QEvent::MouseButtonRelease, 0);
    EXPECT_FALSE(window.SplitterMoving);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_DOUBLE_EQ(window.splitterLeft(), 1500);
    EXPECT_EQ(window.tvTreeView()->width(), twips::toPixels(1500));

    // Hiding the progress bar lifts the panes to the top of the area.
    const int top = window.tvTreeView()->y();
    // Hiding the progress bar moves the panes to y 0 and stores "0" for the toggle.
    window.mnuProgress_Click();
    EXPECT_GT(top, 0);
    EXPECT_EQ(window.tvTreeView()->y(), 0);
    EXPECT_EQ(setting(Setting::ViewProg), QStringLiteral("0"));

    // A resize to 10 pixels is refused: the window stays at least 3000 twips wide.
    window.resize(10, window.height());
    EXPECT_GE(window.width(), twips::toPixels(3000));
}

// Every item named in the state tables must exist as a real command: the tables for no database
// and for an open database, and the popup flag tables for both flags true and both false. Items 0
// and 1 of each of the three configuration menus must exist too. A table name that does not match
// would otherwise change no item without failing.
TEST_F(MainWindow, EveryNameOfTheCommandTablesIsARealItem)
{
    frmMain window;
    const QStringList names = window.commandNames();
    std::vector<CommandState> tables = MenuStates::noDatabase();
    // Only the true/true and false/false popup tables are added; the mixed combinations are not
    // covered here.
    for (const auto& more : {MenuStates::databaseOpen(), flagPopupStates(true, true), flagPopupStates(false, false)})
        tables.insert(tables.end(), more.begin(), more.end());
    for (const CommandState& state : tables)
        EXPECT_TRUE(names.contains(state.item)) << state.item.toStdString();
    for (const char* menu : {"mnuConfig", "mnuPopConfig", "mnuPopRConfig"})
        for (int i = 0; i < 2; ++i)
            EXPECT_TRUE(names.contains(QStringLiteral("%1(%2)").arg(QLatin1String(menu)).arg(i)));
}

// The four email items of the help menu carry these captions in this order, and the about window
// has a label for each of the two regions.
TEST_F(MainWindow, TheHelpMenuAndTheAboutWindowNameTheSameOffices)
{
    frmMain window;
    const char* captions[] = {"Email Harvoline Sales (Europe)", "Email Harvoline Support (Europe)",
                              "Email Harvoline Sales (America)", "Email Harvoline Support (America)"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(window.menuItem(QStringLiteral("mnuOzuEmail"), i)->text(), captions[i]);
    frmAbout about;
    QStringList labels;
    // findChildren searches recursively by default, so labels nested in layouts or panels are
    // included.
    for (const QLabel* label : about.findChildren<QLabel*>())
        labels << label->text();
    for (const char* office : {"Europe:", "America:"})
        EXPECT_TRUE(labels.contains(QString::fromLatin1(office))) << office;
}

TEST_F(MainWindow, TheShownConfigurationIsCheckedInAllThreeMenus)
{
    frmMain window;
    // Every command is enabled first, so the context-menu items can be triggered even though no
    // database is open.
    window.Form_Load();
    for (const QString& name : window.commandNames()) // no database is open
        window.setCommandEnabled(name, true);
    for (const int shown : {0, 1}) {
        // As a person does it: through the real item of the tree's context menu.
        window.menuItem(QStringLiteral("mnuPopConfig"), shown)->trigger();
        for (const char* menu : {"mnuConfig", "mnuPopConfig", "mnuPopRConfig"}) {
            for (int i = 0; i < 2; ++i) {
                QAction* item = window.menuItem(QString::fromLatin1(menu), i);
                EXPECT_TRUE(item->isCheckable()) << menu;
                // Exactly the chosen index is checked in each of the three menus, and the other
                // one is unchecked.
                EXPECT_EQ(item->isChecked(), i == shown) << menu << i;
            }
        }
        EXPECT_EQ(window.showConf(), shown);
        // The toolbar button for the shown configuration, "ConfID0" or "ConfID1", is checked as
        // well.
        EXPECT_TRUE(window.toolButton(QStringLiteral("ConfID%1").arg(shown))->isChecked());
    }
}

// A settings store that cannot be read is reported in one message box over the whole load and
// close. The path is left as it was, and unload does not replace it with a new file.
TEST_F(MainWindow, ASettingsStoreThatCannotBeReadIsToldOnceAndKeptAsItIs)
{
    const QString storePath = config.path(QStringLiteral("keystore.json"));
    ASSERT_TRUE(QDir().mkpath(storePath)); // root reads every file, so a folder stands in its place
    {
        SpyMain window;
        window.Form_Load();
        window.close();
    }
    // One box in total, though both the load and the unload touch the store.
    ASSERT_EQ(ScriptedUi::instance().boxes().size(), 1);
    EXPECT_TRUE(ScriptedUi::instance().boxes()[0].text.contains(QStringLiteral("cannot be read")));
    EXPECT_TRUE(QFileInfo(storePath).isDir());
}

// A stored placement far off screen and larger than the screen is moved and shrunk until the whole
// window lies inside the primary screen's available area.
TEST_F(MainWindow, AStoredPlacementBeyondTheScreenIsBroughtBack)
{
    store({{Setting::MainLeft, "-1000000"},
           {Setting::MainTop, "900000"},
           {Setting::MainWidth, "1000000"},
           {Setting::MainHeight, "1000000"}});
    frmMain window;
    window.Form_Load();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(area.contains(QRect(window.pos(), window.size())))
        << window.x() << "," << window.y() << " " << window.width() << "x" << window.height();
}

} // namespace
