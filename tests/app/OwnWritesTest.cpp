#include "DbSession.h"
#include "InfoFileBuilder.h"
#include "MainWindowFixture.h"
#include "RegularFile.h"
#include "ReportCommands.h"
#include "StoredSettings.h"
#include "frmCRPCompare.h"
#include "frmMain.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

const QDateTime kCollected(QDate(2026, 12, 1), QTime(9, 30));

// A computer's file whose processor and one program name the file's version.
QByteArray computerFile(const QString& computer, const QString& version)
{
    InfoFileBuilder file;
    file.section("NET").record("INFO0", {computer, "admin"});
    file.section("PC").record("INFO0", {"P", "1", "1", "GenuineIntel", "x86", "MMX", "500", version + " processor"});
    file.section("UNINSTALL").record("INFO0", {"1"});
    file.section("UNINSTALLDATA").record("INFO0", {computer + " " + version, "u"});
    return file.bytes();
}

// The originals that Update Original Configurations and Fix Changes write are the console's own: the
// import that follows takes every one of them moments after they were written, while the settle time
// that guards against the collectors' writes is in force.
class OwnWrites : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        Database db;
        createWorkingDatabase(db, {});
        db.execute("DELETE FROM Net");
        for (const QString computer : {"ALPHA", "BRAVO", "DELTA"}) {
            data.write("inf/" + computer + ".ORG", computerFile(computer, "original"), kCollected);
            data.write("inf/" + computer + ".INF", computerFile(computer, "current"), kCollected.addDays(1));
        }
        data.write("inf/CHARLIE.ORG", computerFile("CHARLIE", "original"), kCollected);
        storeRaw(Setting::ImportDir, data.path("inf"));
        window.Form_Load();
        window.tbToolBar_ButtonClick(QStringLiteral("Import"));
        files::setSettleTime(files::DefaultSettleTime);
    }
    void TearDown() override
    {
        files::setSettleTime(0);
        MainWindowFixture::TearDown();
    }
    // Every computer's original programs, as "COMPUTER version".
    QString originals()
    {
        return window.session()
            .connection()
            .scalar("SELECT group_concat(\"Program Name\", ',') FROM (SELECT \"Program Name\" FROM UninstallData "
                    "WHERE ConfID = 0 ORDER BY 1)")
            .toString();
    }
    // The boxes after the questions the command asked.
    QStringList noticeTitles(qsizetype questions) const
    {
        QStringList titles;
        for (const ScriptedUi::Box& box : ui.boxes().mid(questions))
            titles << box.title;
        return titles;
    }

    ScriptedUi& ui = ScriptedUi::instance();
    frmMain window;
};

} // namespace

// DELTA's collector writes its current file all the while: that one is neither copied nor imported in
// part, and DELTA keeps its original.
TEST_F(OwnWrites, UpdateOriginalConfigurationsKeepsEveryComputersOriginal)
{
    ASSERT_EQ(originals(), "ALPHA original,BRAVO original,CHARLIE original,DELTA original");
    QTimer collector;
    QObject::connect(&collector, &QTimer::timeout, [&] {
        QFile file(data.path("inf/DELTA.INF"));
        if (file.open(QIODevice::Append))
            file.write("[DEVICE]\r\n");
    });
    collector.start(100);
    ui.queueAnswer(Ui::No);  // no backup first
    ui.queueAnswer(Ui::Yes); // continue without one
    window.menuItem(QStringLiteral("mnuCommit"))->trigger();
    collector.stop();

    EXPECT_EQ(originals().toStdString(), "ALPHA current,BRAVO current,CHARLIE original,DELTA original");
    EXPECT_EQ(window.session().connection().scalar("SELECT count(*) FROM Net").toInt(), 4);
    QByteArray delta;
    ASSERT_TRUE(files::readRegularFile(data.path("inf/DELTA.ORG"), 1 << 20, delta));
    EXPECT_EQ(delta, computerFile("DELTA", "original"));
    ASSERT_EQ(noticeTitles(2), QStringList({"Files Not Imported", "Update Incomplete"}));
    for (const ScriptedUi::Box& box : ui.boxes().mid(2))
        EXPECT_TRUE(box.text.contains("DELTA.INF: still being written (changed moments ago)"))
            << box.text.toStdString();
}

TEST_F(OwnWrites, FixChangesThenQuickImportTakesTheFixedOriginals)
{
    window.reportCommands().mnuCompare_Click();
    QPointer<frmCRPCompare> report;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == "frmCRPCompare")
            report = static_cast<frmCRPCompare*>(widget);
    ASSERT_TRUE(report);
    const auto closeReport = qScopeGuard([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete report.data();
    });
    report->mnuFixEm_Click();
    ASSERT_EQ(noticeTitles(0), QStringList({"Fixed successfully"}));

    window.tbToolBar_ButtonClick(QStringLiteral("Import"));
    EXPECT_EQ(originals().toStdString(), "ALPHA current,BRAVO current,CHARLIE original,DELTA current");
    EXPECT_EQ(noticeTitles(0), QStringList({"Fixed successfully"}));
}
