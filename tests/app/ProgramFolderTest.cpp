#include "AppPaths.h"
#include "Database.h"
#include "InfoFileBuilder.h"
#include "InventorySchema.h"
#include "OwnProgramFolder.h"
#include "RegularFile.h"
#include "ScriptedUi.h"
#include "SmallFileSystem.h"
#include "Startup.h"
#include "TempConfig.h"
#include "TestFolder.h"
#include "cQelImport.h"
#include "frmSplash.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QUuid>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>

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

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

QStringList namesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

const QDateTime ShippedAt(QDate(2026, 3, 1), QTime(9, 30, 15));

// An installed program folder as the package lays it out.
void writeInstalled(const TestFolder& folder)
{
    folder.write("installed/vandadmin", "the executable");
    InventorySchema::createDatabase(folder.path("installed/Template.kdb"));
    folder.write("installed/MemoryByCPU.RPT", "report");
    folder.write("installed/MemoryByCPU.RNI", "settings");
    folder.write("installed/Other.rpt", "a report in lower case");
    folder.write("installed/help/index.html", "<html></html>");
    folder.write("installed/INF/PC01.org", "demo original", ShippedAt);
    folder.write("installed/INF/PC01.inf", "demo current", ShippedAt);
}

// Records what start-up asks of the console, without a main window.
class QuietHost : public StartupHost
{
public:
    void applySwitch(StartupSwitch) override {}
    void loadMainWindow(const QString&) override {}
    void OpenQelDatabase() override {}
    bool ImportInfData(const QString& dir) override
    {
        imported << dir;
        return true;
    }
    void showMainWindow() override { closeSplash(); }
    QStringList imported;
};

QString uniqueName()
{
    return QStringLiteral("vandadmin-test-") + QUuid::createUuid().toString(QUuid::Id128).left(12);
}

} // namespace

// The first fill takes the template, the custom reports and the INF folder's files, each private to
// the user, and nothing else that ships; once made, the folder is the user's and no start fills it
// again.
TEST(OwnProgramFolder, TheFirstFillTakesWhatTheUserMayChangeAndLaterStartsKeepTheirChoice)
{
    TestFolder folder;
    writeInstalled(folder);
    const QString own = folder.path("data/program");
    ASSERT_TRUE(QDir().mkpath(folder.path("data")));
    QString error;
    ASSERT_TRUE(OwnProgramFolder::fill(folder.path("installed"), own, &error)) << error.toStdString();

    EXPECT_EQ(namesIn(own), QStringList({"INF", "MemoryByCPU.RNI", "MemoryByCPU.RPT", "Other.rpt", "Template.kdb"}));
    EXPECT_EQ(namesIn(own + "/INF"), QStringList({"PC01.inf", "PC01.org"}));
    EXPECT_EQ(contents(own + "/INF/PC01.org"), "demo original");
    // The import stamps a computer with its file's time, and would pass over a file just changed.
    EXPECT_EQ(QFileInfo(own + "/INF/PC01.org").lastModified(), ShippedAt);
    EXPECT_EQ(contents(own + "/Template.kdb"), contents(folder.path("installed/Template.kdb")));
    for (const QString& path : {own, own + "/INF", own + "/Template.kdb", own + "/MemoryByCPU.RPT"})
        EXPECT_EQ(int(QFileInfo(path).permissions() & 0x0077), 0) << path.toStdString();
    EXPECT_EQ(namesIn(folder.path("data")), QStringList({"program"})); // nothing left beside it

    // The user empties INF and adds a report; the next start keeps both.
    QFile::remove(own + "/INF/PC01.org");
    QFile::remove(own + "/INF/PC01.inf");
    folder.write("data/program/Mine.RPT", "my report");
    ASSERT_TRUE(OwnProgramFolder::fill(folder.path("installed"), own, &error));
    EXPECT_TRUE(namesIn(own + "/INF").isEmpty());
    EXPECT_EQ(contents(own + "/Mine.RPT"), "my report");
}

// The import right after the first fill takes every copy, though each has just been made, and each
// computer keeps the time its file shipped with.
TEST(OwnProgramFolder, TheImportAfterTheFirstFillTakesEveryFile)
{
    TestFolder folder;
    writeInstalled(folder);
    for (const char* name : {"PC01", "PC02"})
        folder.write(QStringLiteral("installed/INF/%1.org").arg(name), InfoFileBuilder::completeComputer(name).bytes(),
                     ShippedAt);
    folder.write("installed/INF/PC01.inf", InfoFileBuilder::completeComputer("PC01").bytes(), ShippedAt);
    files::setSettleTime(files::DefaultSettleTime); // as the console runs
    const auto atOnce = qScopeGuard([] { files::setSettleTime(0); });
    const QString own = folder.path("data/program");
    ASSERT_TRUE(QDir().mkpath(folder.path("data")));
    QString error;
    ASSERT_TRUE(OwnProgramFolder::fill(folder.path("installed"), own, &error)) << error.toStdString();

    Database db;
    folder.createDatabase(db);
    cQelImport engine(db, ImportTimeFrame{});
    bool cancelMoreMsg = false;
    ASSERT_TRUE(engine.ImportInfData(paths::infFolder(own), QString(), cancelMoreMsg));
    EXPECT_TRUE(engine.skippedFiles().empty()) << engine.skippedFiles().front().reason.toStdString();
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM Net").toInt(), 2);
    EXPECT_EQ(db.scalar("SELECT ORGFileTime FROM Net WHERE COMPUTERNAME = 'PC01'").toString(), "09:30:15");
}

// A fill that a kill interrupted left a half folder aside under its own name: the next start removes
// it and fills afresh. A fill that fails leaves nothing at the folder's name and says why.
TEST(OwnProgramFolder, AFillIsWholeOrNotThere)
{
    TestFolder folder;
    writeInstalled(folder);
    folder.write("data/.program-Ab12Cd/Template.kdb", "half a copy");
    const QString own = folder.path("data/program");
    QString error;
    ASSERT_TRUE(OwnProgramFolder::fill(folder.path("installed"), own, &error));
    EXPECT_EQ(namesIn(folder.path("data")), QStringList({"program"}));

    TestFolder other;
    writeInstalled(other);
    ASSERT_TRUE(plantOddFile(other.path("installed/INF/PC02.org"), "fifo"));
    ASSERT_TRUE(QDir().mkpath(other.path("data")));
    EXPECT_FALSE(OwnProgramFolder::fill(other.path("installed"), other.path("data/program"), &error));
    EXPECT_TRUE(error.contains("PC02.org")) << error.toStdString();
    EXPECT_TRUE(namesIn(other.path("data")).isEmpty());
}

// Without a template there is nothing to start from: no folder is made, so that the installed folder
// serves and a new install of it mends the console.
TEST(OwnProgramFolder, NoTemplateMakesNoFolder)
{
    TestFolder folder;
    folder.write("installed/INF/PC01.org", "demo original");
    ASSERT_TRUE(QDir().mkpath(folder.path("data")));
    QString error;
    EXPECT_TRUE(OwnProgramFolder::fill(folder.path("installed"), folder.path("data/program"), &error));
    EXPECT_FALSE(QFileInfo::exists(folder.path("data/program")));
}

// The installed folder is the program folder where the user may write it; where it is read-only (as
// /usr/lib/vandadmin is to a user, here a read-only file system, which root cannot write either),
// start-up makes the user's own in the data folder, imports its INF, and the console reads custom
// reports from it; the executable's neighbours (help, the collector) stay where they are installed.
TEST(ProgramFolderChoice, AReadOnlyInstallationGivesTheUserAFolderOfTheirOwn)
{
    ScriptedUi& ui = ScriptedUi::instance();
    ui.clear();
    TempConfig config;
    TestFolder folder;
    writeInstalled(folder);
    ScopedEnv program("VANDADMIN_PROGRAM_DIR", folder.path("installed").toUtf8());
    ScopedEnv data("VANDADMIN_DATA_DIR", folder.path("data").toUtf8());
    EXPECT_EQ(paths::programFolder(), folder.path("installed"));
    EXPECT_EQ(StartupPaths::fromEnvironment().programDir, folder.path("installed"));

    SmallFileSystem readOnly(folder.path("readonly"), 1 << 20);
    if (!readOnly.mounted())
        GTEST_SKIP() << readOnly.why().toStdString();
    for (const char* name : {"Template.kdb", "MemoryByCPU.RPT", "INF/PC01.org"}) {
        const QString file = QString::fromLatin1(name);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(readOnly.path(file)).path()));
        ASSERT_TRUE(QFile::copy(folder.path("installed/" + file), readOnly.path(file)));
    }
    ASSERT_TRUE(readOnly.makeReadOnly()) << readOnly.why().toStdString();
    ScopedEnv installed("VANDADMIN_PROGRAM_DIR", readOnly.path().toUtf8());
    const QString own = folder.path("data/program");
    EXPECT_EQ(paths::programFolder(), readOnly.path()); // not made yet: the installed one serves

    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        QuietHost host;
        Startup startup(host, StartupPaths::fromEnvironment(), uniqueName());
        EXPECT_EQ(startup.run({}), StartupResult::MainWindowShown);
        EXPECT_EQ(host.imported, QStringList({own + "/INF"}));
        EXPECT_TRUE(ui.boxes().isEmpty());
        EXPECT_EQ(paths::programFolder(), own);
        EXPECT_EQ(paths::helpFolder(), readOnly.path("help"));
        EXPECT_EQ(paths::collector(), readOnly.path("VandPro"));
        // What the user changed stays theirs.
        QFile::remove(own + "/INF/PC01.org");
    }
    EXPECT_TRUE(namesIn(own + "/INF").isEmpty());
}
