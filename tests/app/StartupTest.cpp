#include "Startup.h"
#include "AppPaths.h"
#include "BystanderWindow.h"
#include "Clock.h"
#include "ConsoleHost.h"
#include "ConsoleRun.h"
#include "Database.h"
#include "DbSession.h"
#include "FileLock.h"
#include "FileReplace.h"
#include "InfoFileBuilder.h"
#include "InventorySchema.h"
#include "RegularFile.h"
#include "ScriptedUi.h"
#include "Settings.h"
#include "SingleInstance.h"
#include "SmallFileSystem.h"
#include "StoredSettings.h"
#include "TempConfig.h"
#include "TestFolder.h"
#include "TreeView.h"
#include "Twips.h"
#include "frmMain.h"
#include "frmSplash.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QScopeGuard>
#include <QSysInfo>
#include <QTimer>
#include <QUuid>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool waitFor(const std::function<bool()>& done, int ms = 3000)
{
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return done();
}

QString uniqueName()
{
    return QStringLiteral("vandadmin-test-") + QUuid::createUuid().toString(QUuid::Id128).left(12);
}

class RecordingHost : public StartupHost
{
public:
    explicit RecordingHost(const ScriptedUi& ui) : m_ui(ui) {}

    void applySwitch(StartupSwitch which) override { steps << QStringLiteral("switch %1").arg(int(which)); }
    void loadMainWindow(const QString& path) override
    {
        steps << "load";
        loadedPath = path;
        stampAtLoad = QFileInfo::exists(QFileInfo(path).dir().filePath("../prog/collector.stamp"));
        Database db;
        db.open(path);
        netRowsAtLoad = db.scalar("SELECT COUNT(*) FROM Net").toInt();
    }
    void OpenQelDatabase() override { steps << "OpenQelDatabase"; }
    bool ImportInfData(const QString& dir) override
    {
        steps << "import " + QFileInfo(dir).fileName();
        return importResult;
    }
    void showMainWindow() override { steps << "show"; }
    void activate() override { steps << "activate"; }
    void showSplash() override
    {
        steps << "splash";
        StartupHost::showSplash();
    }
    void closeSplash() override
    {
        if (splash() && splash()->isVisible() && boxesAtFirstClose < 0)
            boxesAtFirstClose = int(m_ui.boxes().size());
        StartupHost::closeSplash();
    }
    void startSplashTimer() override
    {
        steps << "timer";
        StartupHost::startSplashTimer();
    }
    void runCollector(const QString& program) override
    {
        steps << "collector";
        StartupHost::runCollector(program);
    }
    void setBusy(bool busy) override { steps << (busy ? "busy" : "idle"); }

    QStringList steps;
    QString loadedPath;
    bool stampAtLoad = false;
    int netRowsAtLoad = -1;
    bool importResult = true;
    int boxesAtFirstClose = -1;

private:
    const ScriptedUi& m_ui;
};

class StartupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ui.clear();
        paths.programDir = folder.path("prog");
        paths.dataDir = folder.path("data");
        paths.installedDir = paths.programDir;
        folder.write("prog/INF/.keep", "");
        InventorySchema::createDatabase(paths.templatePath());
    }

    void writeCollector()
    {
        folder.write("prog/VandPro", "#!/bin/sh\nsleep 0.3\ntouch \"$(dirname \"$0\")/collector.stamp\"\nexit 3\n");
        QFile::setPermissions(paths.collectorPath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    ScriptedUi& ui = ScriptedUi::instance();
    TempConfig config;
    TestFolder folder;
    StartupPaths paths;
    RecordingHost host{ui};
};

} // namespace

TEST(StartupSwitches, OnlyTheExactWholeTextCounts)
{
    EXPECT_EQ(parseSwitch({"\\CLEAR"}), StartupSwitch::Clear);
    EXPECT_EQ(parseSwitch({"\\PASSWORD"}), StartupSwitch::Password);
    for (const QStringList& other : {QStringList{}, QStringList{"\\clear"}, QStringList{" \\CLEAR"},
                                     QStringList{"\\CLEAR", "\\PASSWORD"}, QStringList{"CLEAR"}})
        EXPECT_EQ(parseSwitch(other), StartupSwitch::None);
}

// "\PASSWORD" removes only the administrator list, "\CLEAR" every setting; neither fails on an empty
// store.
TEST(StartupSwitches, PasswordRemovesTheAdministratorListAndClearEverySetting)
{
    TempConfig config;
    for (const ConsoleSettings::Entry& entry : ConsoleSettings::table())
        ASSERT_TRUE(storeRaw(entry.setting, "x"));
    ConsoleHost host;

    host.applySwitch(StartupSwitch::Password);
    for (const ConsoleSettings::Entry& entry : ConsoleSettings::table())
        EXPECT_EQ(stored(entry.setting, "none"), entry.setting == Setting::USER_LI ? "none" : "x") << entry.key;

    host.applySwitch(StartupSwitch::Clear);
    for (const ConsoleSettings::Entry& entry : ConsoleSettings::table())
        EXPECT_EQ(stored(entry.setting, "none"), "none") << entry.key;

    host.applySwitch(StartupSwitch::Password);
    host.applySwitch(StartupSwitch::Clear);
    EXPECT_EQ(stored(Setting::ImportDir, "none"), "none");
}

TEST_F(StartupTest, StubCollectorThenFreshDatabaseThenImport)
{
    writeCollector();
    // A working database full of data is replaced by an empty copy.
    {
        Database db;
        folder.write("data/.keep", "");
        folder.createDatabase(db, "data/Demodb.mdb");
        db.execute("INSERT INTO Net (COMPUTERNAME) VALUES ('OLD')");
    }
    folder.write("data/Demodb.mdb-journal", "stale");
    Startup startup(host, paths, uniqueName());
    EXPECT_EQ(startup.run({"\\PASSWORD"}), StartupResult::MainWindowShown);
    EXPECT_EQ(host.steps, (QStringList{"switch 2", "splash", "collector", "timer", "busy", "load", "OpenQelDatabase",
                                       "import INF", "idle", "OpenQelDatabase", "show"}));
    EXPECT_TRUE(host.stampAtLoad);
    EXPECT_EQ(host.loadedPath, paths.workingDatabase());
    EXPECT_EQ(host.netRowsAtLoad, 0);
    EXPECT_FALSE(QFileInfo::exists(paths.workingDatabase() + "-journal"));
    EXPECT_EQ(int(QFileInfo(paths.workingDatabase()).permissions() & 0x0077), 0);
    ASSERT_TRUE(host.splash());
    EXPECT_TRUE(host.splash()->TMRTerminate->isActive());
    EXPECT_EQ(host.splash()->findChild<QLabel*>("lblVersion")->text(), "1.20.8");
    EXPECT_TRUE(ui.boxes().isEmpty());
}

TEST_F(StartupTest, GoesOnWithoutCollector)
{
    Startup startup(host, paths, uniqueName());
    EXPECT_EQ(startup.run({}), StartupResult::MainWindowShown);
    EXPECT_FALSE(host.steps.contains("collector"));
    EXPECT_TRUE(host.steps.contains("show"));
}

TEST_F(StartupTest, WhatAKilledRestoreOrPrintLeftIsRemoved)
{
    folder.write("data/restore-Ab12Cd/Demodb.mdb", "half a database");
    folder.write("data/print-x9Yz01.pdf", "a whole report spooled");
    folder.write("data/print-notes.pdf", "not a spool of the console's");
    Startup startup(host, paths, uniqueName());
    EXPECT_EQ(startup.run({}), StartupResult::MainWindowShown);
    EXPECT_FALSE(QFileInfo::exists(folder.path("data/restore-Ab12Cd")));
    EXPECT_FALSE(QFileInfo::exists(folder.path("data/print-x9Yz01.pdf")));
    EXPECT_TRUE(QFileInfo::exists(folder.path("data/print-notes.pdf")));
}

TEST_F(StartupTest, MissingTemplateEndsAfterItsBoxAndKeepsTheOldDatabase)
{
    QFile::remove(paths.templatePath());
    const QString old = folder.write("data/Demodb.mdb", "old contents");
    Startup startup(host, paths, uniqueName());
    EXPECT_EQ(startup.run({}), StartupResult::TemplateMissing);
    ASSERT_EQ(ui.boxes().size(), 1);
    EXPECT_EQ(ui.boxes()[0].title, "Template.kdb Not Found");
    EXPECT_EQ(ui.boxes()[0].flags, 32);
    EXPECT_EQ(ui.boxes()[0].text, "VAND Admin is not installed properly!\r\n'Template.kdb' file is missing from the '" +
                                      paths.programDir + "' folder. Please re-install the VAND admin module.");
    EXPECT_EQ(host.boxesAtFirstClose, 0); // the splash closed before the box
    EXPECT_FALSE(host.steps.contains("load"));
    QFile file(old);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "old contents");
}

TEST_F(StartupTest, AnUnusableTemplateIsToldOnceAndStartUpEndsCleanly)
{
    struct Case
    {
        const char* name;
        std::function<void(const QString&)> spoil;
        const char* says;
    };
    const Case cases[] = {
        // No header to check: refused before SQLite opens it.
        {"empty", [](const QString& path) { QFile(path).open(QIODevice::WriteOnly | QIODevice::Truncate); },
         "is not an inventory database (file is not a database)"},
        {"no version row",
         [](const QString& path) {
             Database db;
             db.open(path);
             db.execute("DELETE FROM Version");
         },
         "holds no version row"},
        {"not a database",
         [](const QString& path) {
             QFile file(path);
             file.open(QIODevice::WriteOnly | QIODevice::Truncate);
             file.write(QByteArray(4096, 'x'));
         },
         "is not an inventory database"},
        {"newer",
         [](const QString& path) {
             Database db;
             db.open(path);
             db.execute("UPDATE Version SET VersionNumber = '9.99', Compatibility = '9.99;'");
         },
         "is for version 9.99"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.clear();
        InventorySchema::createDatabase(paths.templatePath() + ".fresh");
        QFile::remove(paths.templatePath());
        QFile::rename(paths.templatePath() + ".fresh", paths.templatePath());
        c.spoil(paths.templatePath());
        RecordingHost fresh(ui);
        Startup startup(fresh, paths, uniqueName());
        EXPECT_EQ(startup.run({}), StartupResult::Failed);
        ASSERT_EQ(ui.boxes().size(), 1);
        EXPECT_TRUE(ui.boxes()[0].text.contains(QLatin1String(c.says))) << ui.boxes()[0].text.toStdString();
        EXPECT_EQ(ui.boxes()[0].flags, Ui::Critical);
        EXPECT_FALSE(fresh.steps.contains("load"));
    }
}

TEST_F(StartupTest, ALeftoverWriteAheadLogIsNotReplayedIntoTheFreshDatabase)
{
    // A killed run leaves its log beside the working database; SQLite would replay it into the copy.
    folder.write("data/Demodb.mdb-wal", QByteArray(8192, 'w'));
    folder.write("data/Demodb.mdb-shm", QByteArray(4096, 's'));
    Startup startup(host, paths, uniqueName());
    EXPECT_EQ(startup.run({}), StartupResult::MainWindowShown);
    EXPECT_FALSE(QFileInfo::exists(paths.workingDatabase() + "-wal"));
    EXPECT_FALSE(QFileInfo::exists(paths.workingDatabase() + "-shm"));
    EXPECT_EQ(host.netRowsAtLoad, 0);
}

// A failed first import (a full disk, say) is told, and the console runs on what the database holds.
TEST_F(StartupTest, FailedImportIsToldAndTheConsoleRunsOnWhatWasImported)
{
    host.importResult = false;
    Startup startup(host, paths, uniqueName());
    EXPECT_EQ(startup.run({}), StartupResult::MainWindowShown);
    ASSERT_EQ(ui.boxes().size(), 1);
    EXPECT_EQ(ui.boxes()[0].text, "Failed to Import INF Files");
    EXPECT_EQ(ui.boxes()[0].title, "Import");
    EXPECT_EQ(ui.boxes()[0].flags, 16);
    EXPECT_EQ(host.boxesAtFirstClose, 0);
    EXPECT_EQ(host.steps.mid(host.steps.indexOf("import INF")),
              QStringList({"import INF", "idle", "OpenQelDatabase", "show"}));
}

TEST_F(StartupTest, SecondInstanceActivatesTheFirstAndEnds)
{
    const QString name = uniqueName();
    Startup first(host, paths, name);
    ASSERT_EQ(first.run({}), StartupResult::MainWindowShown);

    RecordingHost second(ui);
    Startup again(second, paths, name);
    EXPECT_EQ(again.run({"\\CLEAR"}), StartupResult::AlreadyRunning);
    EXPECT_TRUE(second.steps.isEmpty());
    EXPECT_TRUE(waitFor([&] { return host.steps.contains("activate"); }));
}

TEST(SplashWindow, BlueIsCutAwayAndTimerCloses)
{
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::white);
    picture.setPixel(0, 0, qRgb(0, 0, 255));
    picture.setPixel(3, 2, qRgb(0, 0, 254));
    const QRegion region = frmSplash::windowRegion(picture);
    EXPECT_FALSE(region.contains(QPoint(0, 0)));
    EXPECT_TRUE(region.contains(QPoint(1, 1)));
    EXPECT_TRUE(region.contains(QPoint(3, 2)));

    frmSplash splash;
    EXPECT_EQ(splash.width(), twips::toPixels(6165, splash.logicalDpiX()));
    EXPECT_FALSE(splash.mask().contains(QPoint(0, 0))); // a rounded corner
    EXPECT_TRUE(splash.mask().contains(QPoint(splash.width() / 2, splash.height() / 2)));
    splash.show();
    splash.TMRTerminate->setInterval(10);
    splash.TMRTerminate->start();
    EXPECT_TRUE(waitFor([&] { return !splash.isVisible(); }));
}

namespace {

// Sets an environment variable for the life of the object.
class ScopedEnv
{
public:
    ScopedEnv(const char* name, const QByteArray& value)
        : m_name(name), m_old(qgetenv(name)), m_had(qEnvironmentVariableIsSet(name))
    {
        qputenv(name, value);
    }
    ~ScopedEnv()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char* m_name;
    QByteArray m_old;
    bool m_had;
};

} // namespace

// The lock of the data folder ends with its process: a lock file left behind holds nothing.
TEST_F(StartupTest, ALockWhoseProcessIsGoneIsTakenOver)
{
    const QString lock = folder.write("data/" + SingleInstance::LockFileName, "999999999\n");
    Startup startup(host, paths, uniqueName());
    EXPECT_EQ(startup.run({}), StartupResult::MainWindowShown);
    EXPECT_TRUE(ui.boxes().isEmpty());
    QFile file(lock);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().trimmed().toLongLong(), qint64(::getpid()));
}

TEST_F(StartupTest, AnInstanceThatDoesNotAnswerIsToldInABox)
{
    folder.write("data/.keep", "");
    FileLock held(paths.dataDir + "/" + SingleInstance::LockFileName);
    ASSERT_EQ(held.tryLock(), FileLock::Result::Locked); // held, but nobody listens
    Startup startup(host, paths, uniqueName());
    EXPECT_EQ(startup.run({}), StartupResult::AlreadyRunning);
    ASSERT_EQ(ui.boxes().size(), 1);
    EXPECT_TRUE(ui.boxes()[0].text.contains("does not answer"));
    EXPECT_TRUE(ui.boxes()[0].text.contains(QStringLiteral("(process %1)").arg(::getpid())));
    EXPECT_TRUE(host.steps.isEmpty());
}

TEST_F(StartupTest, ARuntimeFolderThatIsNotPrivateIsNeverUsed)
{
    const QString shared = folder.path("shared");
    ASSERT_TRUE(QDir().mkpath(shared));
    QFile::setPermissions(shared,
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
    ScopedEnv runtime("XDG_RUNTIME_DIR", shared.toUtf8());
    // The fallback's place holds a regular file, which root cannot turn into a folder either.
    folder.write(QStringLiteral("tmp/vandadmin-%1").arg(::geteuid()), "not a folder");
    ScopedEnv temp("TMPDIR", folder.path("tmp").toUtf8());
    Startup startup(host, paths, uniqueName());
    EXPECT_EQ(startup.run({}), StartupResult::Failed);
    ASSERT_EQ(ui.boxes().size(), 1);
    EXPECT_TRUE(ui.boxes()[0].text.contains("not a private folder"));
    EXPECT_FALSE(QFileInfo::exists(shared + "/" + uniqueName() + ".lock"));
}

// The lock guards the data folder, not the runtime folder: a second console on the same data folder
// stops whatever its runtime folder, and one on another data folder starts.
TEST_F(StartupTest, TwoConsolesOnOneDataFolderWithTwoRuntimeFoldersTheSecondStops)
{
    for (const char* runtime : {"run1", "run2"}) {
        ASSERT_TRUE(QDir().mkpath(folder.path(runtime)));
        ASSERT_EQ(::chmod(QFile::encodeName(folder.path(runtime)).constData(), 0700), 0);
    }
    auto first = std::make_unique<Startup>(host, paths, uniqueName());
    {
        ScopedEnv runtime("XDG_RUNTIME_DIR", folder.path("run1").toUtf8());
        ASSERT_EQ(first->run({}), StartupResult::MainWindowShown);
    }
    // The second leaves the first's working database alone.
    const auto inode = [&] {
        struct stat info
        {
        };
        return ::stat(QFile::encodeName(paths.workingDatabase()).constData(), &info) == 0 ? info.st_ino : 0;
    };
    const ino_t before = inode();
    ScopedEnv runtime("XDG_RUNTIME_DIR", folder.path("run2").toUtf8());
    RecordingHost second(ui);
    Startup again(second, paths, uniqueName());
    EXPECT_EQ(again.run({"\\CLEAR"}), StartupResult::AlreadyRunning);
    EXPECT_TRUE(second.steps.isEmpty());
    ASSERT_EQ(ui.boxes().size(), 1);
    EXPECT_EQ(ui.boxes()[0].text, QStringLiteral("VAND Admin is already running (process %1) but does not answer. "
                                                 "Close it, or end that process, and start again.")
                                      .arg(::getpid()));
    EXPECT_EQ(inode(), before);

    RecordingHost elsewhere(ui);
    StartupPaths otherData = paths;
    otherData.dataDir = folder.path("data2");
    Startup other(elsewhere, otherData, uniqueName());
    EXPECT_EQ(other.run({}), StartupResult::MainWindowShown);

    first.reset(); // the first console ends: its data folder is free
    ui.clear();
    RecordingHost third(ui);
    Startup later(third, paths, uniqueName());
    EXPECT_EQ(later.run({}), StartupResult::MainWindowShown);
    EXPECT_TRUE(ui.boxes().isEmpty());
}

// A data folder that cannot be made says why: here a file stands where a folder above it must be
// (root may write anywhere, but cannot make a folder inside a file).
TEST_F(StartupTest, ADataFolderThatCannotBeMadeSaysWhy)
{
    folder.write("file", "not a folder");
    paths.dataDir = folder.path("file/share/vandadmin");
    Startup startup(host, paths, uniqueName());
    EXPECT_EQ(startup.run({}), StartupResult::Failed);
    ASSERT_EQ(ui.boxes().size(), 1);
    EXPECT_EQ(ui.boxes()[0].text, "Run-time error '75':\r\n\r\nThe data folder cannot be made: '" +
                                      folder.path("file") + "' is not a folder.");
    EXPECT_EQ(ui.boxes()[0].flags, Ui::Critical);
    EXPECT_TRUE(host.steps.isEmpty());
}

// A settings file that is a FIFO, a link or far too large never holds start-up: it is set aside,
// the console says so and starts on its defaults.
TEST_F(StartupTest, ASettingsFileThatIsSetAsideIsToldAndStartUpGoesOn)
{
    for (const OddFile& c : OddFiles) {
        SCOPED_TRACE(c.kind);
        TempConfig settings;
        ui.clear();
        const QString store = settings.path("keystore.json");
        ASSERT_TRUE(plantOddFile(store, QString::fromLatin1(c.kind)));
        RecordingHost fresh(ui);
        Startup startup(fresh, paths, uniqueName());
        EXPECT_EQ(startup.run({}), StartupResult::MainWindowShown);
        ASSERT_EQ(ui.boxes().size(), 1);
        EXPECT_EQ(ui.boxes()[0].title, "Settings");
        EXPECT_EQ(ui.boxes()[0].flags, Ui::Exclamation);
        EXPECT_TRUE(ui.boxes()[0].text.contains(QString::fromLatin1(c.reason))) << ui.boxes()[0].text.toStdString();
        EXPECT_TRUE(fresh.steps.contains("show"));
        fresh.closeSplash();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST(SingleInstanceName, FollowsTheCanonicalConfigurationAndDataFolders)
{
    TestFolder folder;
    folder.write("cfg/.keep", "");
    folder.write("data/.keep", "");
    auto nameFor = [](const QString& config, const QString& data) {
        ScopedEnv c("VANDADMIN_CONFIG_DIR", config.toUtf8());
        ScopedEnv d("VANDADMIN_DATA_DIR", data.toUtf8());
        return SingleInstance::defaultName();
    };
    const QString base = nameFor(folder.path("cfg"), folder.path("data"));
    EXPECT_EQ(nameFor(folder.path("cfg") + "/", folder.path("data")), base);
    EXPECT_EQ(nameFor(folder.path("cfg/../cfg"), folder.path("data/.")), base);
    EXPECT_NE(nameFor(folder.path("cfg"), folder.path("other")), base);
}

// The base-directory rules: a relative XDG_DATA_HOME or XDG_CONFIG_HOME is ignored (it would follow the
// current folder), and every folder made above the data folder is its owner's only.
TEST(ConsoleFolders, RelativeBaseFoldersAreIgnoredAndFoldersMadeAboveTheDataFolderArePrivate)
{
    TestFolder folder;
    ScopedEnv home("HOME", folder.path("home").toUtf8());
    ScopedEnv data("VANDADMIN_DATA_DIR", {});
    ScopedEnv config("VANDADMIN_CONFIG_DIR", {});
    ScopedEnv xdgData("XDG_DATA_HOME", "relative/share");
    ScopedEnv xdgConfig("XDG_CONFIG_HOME", "relative");
    EXPECT_EQ(paths::dataFolder(), folder.path("home/.local/share/vandadmin"));
    EXPECT_EQ(paths::configFolder(), folder.path("home/.config/vandadmin"));
    {
        ScopedEnv absolute("XDG_DATA_HOME", folder.path("xdg").toUtf8());
        EXPECT_EQ(paths::dataFolder(), folder.path("xdg/vandadmin"));
    }
    ASSERT_TRUE(files::makePrivateFolder(paths::dataFolder()));
    for (const char* made : {"home", "home/.local", "home/.local/share", "home/.local/share/vandadmin"}) {
        struct stat info
        {
        };
        ASSERT_EQ(::stat(QFile::encodeName(folder.path(made)).constData(), &info), 0) << made;
        EXPECT_EQ(info.st_mode & 0777, 0700u) << made;
    }
}

// A program folder with its template and computers' files in INF, and a data folder, as a launched
// console finds them.
class StartupWithTheMainWindow : public ::testing::Test
{
protected:
    void install(const QStringList& computers, const QString& dataDir = {})
    {
        ui.clear();
        paths = {folder.path("prog"), dataDir.isEmpty() ? folder.path("data") : dataDir, folder.path("prog")};
        folder.write("prog/.keep", "");
        InventorySchema::createDatabase(paths.templatePath());
        for (const QString& name : computers)
            folder.write("prog/INF/" + name + ".org", InfoFileBuilder::completeComputer(name).bytes());
        program.emplace("VANDADMIN_PROGRAM_DIR", paths.programDir.toUtf8());
        data.emplace("VANDADMIN_DATA_DIR", paths.dataDir.toUtf8());
    }

    static frmMain* shownMainWindow()
    {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* main = qobject_cast<frmMain*>(widget); main && main->isVisible())
                return main;
        return nullptr;
    }

    ScriptedUi& ui = ScriptedUi::instance();
    TempConfig config;
    TestFolder folder;
    StartupPaths paths;
    std::optional<ScopedEnv> program;
    std::optional<ScopedEnv> data;
};

// A data folder that fills up during the first import: the engine's box says what filled up (not
// the failed release of its savepoint), and the main window opens on what the database holds.
TEST_F(StartupWithTheMainWindow, OnAFullDiskSaysTheDiskIsFullAndOpens)
{
    const SmallFileSystem disk(folder.path("data"), 256 * 1024);
    if (!disk.mounted())
        GTEST_SKIP() << disk.why().toStdString();
    QStringList computers;
    for (int i = 0; i < 40; ++i)
        computers << QStringLiteral("PC%1").arg(i, 2, 10, QLatin1Char('0'));
    install(computers, disk.path());

    ConsoleHost host;
    Startup startup(host, paths, uniqueName());
    EXPECT_EQ(startup.run({}), StartupResult::MainWindowShown);
    QStringList texts;
    for (const ScriptedUi::Box& box : ui.boxes())
        texts << box.text;
    EXPECT_EQ(texts, QStringList({"database or disk is full", "Failed to Import INF Files"}));
    frmMain* window = shownMainWindow();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->session().connection().scalar("PRAGMA integrity_check").toString(), "ok");
    delete window;
}

// "Last Date Imported" of the database properties is the date the last import wrote: the one of
// start-up, and the one of a later import from the main window.
TEST_F(StartupWithTheMainWindow, TheDatabasePropertiesShowTheDateOfTheLastImport)
{
    install({"PC01"});
    ASSERT_TRUE(storeRaw(Setting::ImportDir, paths.infDir()));

    Clock::setFixed(QDateTime(QDate(2026, 12, 14), QTime(10, 0)));
    const auto realClock = qScopeGuard([] { Clock::setFixed({}); });
    ConsoleHost host;
    Startup startup(host, paths, uniqueName());
    ASSERT_EQ(startup.run({}), StartupResult::MainWindowShown);
    frmMain* window = shownMainWindow();
    ASSERT_TRUE(window);
    const auto lastDateImported = [&] {
        window->tvTreeView()->select(0); // the root: the database's own properties
        QString shown = "(no window)";
        ui.queueModal([&](QDialog& properties) {
            if (auto* label = properties.findChild<QLabel*>("lblInfo(0)"))
                shown = label->text();
            return 0;
        });
        window->runCommand("mnuProperties");
        return shown;
    };
    EXPECT_EQ(lastDateImported(), "2026-12-14");

    Clock::setFixed(QDateTime(QDate(2026, 12, 16), QTime(10, 0)));
    window->runCommand("mnuQuickImport");
    EXPECT_EQ(lastDateImported(), "2026-12-16");
    EXPECT_TRUE(ui.boxes().isEmpty());
    delete window;
}

// The start-up import shows no progress, yet a window asked to repaint as it begins is painted while
// it runs, and a key pressed meanwhile waits for its end.
TEST_F(StartupWithTheMainWindow, WindowsRepaintDuringTheFirstImportAndNoInputGetsIn)
{
    install({"PC01"});
    bool importing = false;
    BystanderWindow other([&importing] { return importing; });
    ASSERT_TRUE(other.showAndQueue());
    class Host : public ConsoleHost
    {
    public:
        Host(bool& importing, QWidget& other) : m_importing(importing), m_other(other) {}
        bool ImportInfData(const QString& dir) override
        {
            m_importing = true;
            m_other.update();
            const bool imported = ConsoleHost::ImportInfData(dir);
            m_importing = false;
            return imported;
        }

    private:
        bool& m_importing;
        QWidget& m_other;
    } host(importing, other);

    Startup startup(host, paths, uniqueName());
    ASSERT_EQ(startup.run({}), StartupResult::MainWindowShown);

    EXPECT_TRUE(other.paintedDuring);
    EXPECT_FALSE(other.keyDuring);
    EXPECT_TRUE(other.keyArrives());
    delete shownMainWindow();
}

// A first import that outlasts the splash's timer keeps the splash on screen, its status line counting
// the files and naming the one the import reads, until the main window is shown; then the splash
// closes. Over the shown main window the line holds the whole count, not a file read long before.
TEST_F(StartupWithTheMainWindow, TheSplashStaysOnScreenUntilTheMainWindowIsShown)
{
    install({"PC01", "PC02"});
    // The status line as each of its paints showed it.
    class PaintedTexts : public QObject
    {
    public:
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Paint)
                texts << static_cast<QLabel*>(watched)->text();
            return false;
        }
        QStringList texts;
    } painted;
    class Host : public ConsoleHost
    {
    public:
        explicit Host(QObject& painted) : m_painted(painted) {}
        bool ImportInfData(const QString& dir) override
        {
            splash()->lblStatus->installEventFilter(&m_painted);
            // The timer runs out as the import begins, where it lets events through.
            splash()->TMRTerminate->start(0);
            waitFor([] { return false; }, 20);
            const bool imported = ConsoleHost::ImportInfData(dir);
            shownAfterImport = splash() && splash()->isVisible();
            if (splash())
                status = splash()->lblStatus->text();
            return imported;
        }
        bool shownAfterImport = false;
        QString status;

    private:
        QObject& m_painted;
    } host(painted);

    Startup startup(host, paths, uniqueName());
    ASSERT_EQ(startup.run({}), StartupResult::MainWindowShown);
    EXPECT_TRUE(host.shownAfterImport);
    EXPECT_TRUE(painted.texts.contains("Import Status : 1 of 4 - PC01.org")) << painted.texts.join('|').toStdString();
    EXPECT_EQ(host.status, "Import Status : 4 of 4");
    EXPECT_TRUE(waitFor([&] { return !host.splash() || !host.splash()->isVisible(); }));
    delete shownMainWindow();
}

// Files copied into the INF folder a moment before the start (a copy or a hard link sets their change
// time) are imported in that start once they are at rest, without a box.
TEST_F(StartupWithTheMainWindow, FilesCopiedInJustBeforeTheStartAreImported)
{
    install({"PC01", "PC02"});
    files::setSettleTime(files::DefaultSettleTime);
    const auto atRest = qScopeGuard([] { files::setSettleTime(0); });
    ConsoleHost host;
    Startup startup(host, paths, uniqueName());
    ASSERT_EQ(startup.run({}), StartupResult::MainWindowShown);
    EXPECT_TRUE(ui.boxes().isEmpty()) << ui.boxes().value(0).text.toStdString();
    frmMain* window = shownMainWindow();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->session().connection().scalar("SELECT count(*) FROM Net").toInt(), 2);
    delete window;
}

// A start that ends at a box (no template) ends the process: the console does not wait on without a
// window, and lets go of the data folder, so the next start runs.
TEST_F(StartupWithTheMainWindow, AStartWithoutATemplateEndsAndTheNextStartRuns)
{
    install({"PC01"});
    QFile::remove(paths.templatePath());
    bool waitedWithoutAWindow = false;
    QTimer hang;
    hang.setSingleShot(true);
    QObject::connect(&hang, &QTimer::timeout, [&] {
        waitedWithoutAWindow = true;
        QCoreApplication::quit();
    });
    hang.start(5000);
    EXPECT_EQ(runConsole({}), 1);
    EXPECT_FALSE(waitedWithoutAWindow);
    ASSERT_EQ(ui.boxes().size(), 1);
    EXPECT_EQ(ui.boxes()[0].title, "Template.kdb Not Found");

    InventorySchema::createDatabase(paths.templatePath());
    ui.clear();
    RecordingHost host{ui};
    Startup next(host, paths, SingleInstance::defaultName());
    EXPECT_EQ(next.run({}), StartupResult::MainWindowShown);
}
