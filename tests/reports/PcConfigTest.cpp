#include "../browser/BrowserFixture.h"
#include "FakePrinters.h"
#include "PcConfigReport.h"
#include "PdfText.h"
#include "ReportCommands.h"
#include "ReportFixture.h"
#include "ReportObject.h"
#include "ReportPreview.h"
#include "ReportPrinting.h"
#include "Workspace.h"
#include "frmCRPPC.h"

#include <QApplication>

namespace {

class PcConfigTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ui.clear();
        fixture.insert("Input", {"COMPUTERNAME", "ConfID", "Keyboard Name", "Mouse Name"},
                       {{"PC1", 0, "Keys 0", "Mouse 0"}, {"pc1", 1, "Keys 1", "Mouse 1"}});
        session.DbConnection.open(fixture.path);
    }
    void TearDown() override { delete findWindow(); }

    static frmCRPPC* findWindow()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "frmCRPPC")
                return static_cast<frmCRPPC*>(w);
        return nullptr;
    }
    QString pdfOf(const frmCRPPC& window)
    {
        const QString path = fixture.folder.path("pc.pdf");
        ReportPrinting::savePdf(*window.report(), path, QDateTime(QDate(2024, 5, 1), QTime(12, 0)));
        return pdfText(path);
    }

    ScriptedUi& ui = ScriptedUi::instance();
    ReportFixture fixture;
    RecordingMainWindow main;
    DbSession session{main, main, main, main, fixture.folder.path()};
    TreeNavigation navigation{session, main, main, main};
    Workspace workspace{session, navigation, main, main, main, nullptr};
    ReportCommands commands{workspace, std::make_unique<FakePrinters>()};
};

TEST_F(PcConfigTest, EveryBlockShowsTheShownConfigurationPerComputer)
{
    for (int conf : {0, 1}) {
        SCOPED_TRACE(conf);
        navigation.ShowConf = conf;
        commands.mnuRepUserPCConfig_Click();
        frmCRPPC* window = findWindow();
        ASSERT_TRUE(window);
        EXPECT_EQ(window->ConfID, conf);
        EXPECT_EQ(window->windowTitle(), "PC Configuration Report");
        EXPECT_TRUE(window->windowState() & Qt::WindowMaximized);
        const QString n = QString::number(conf), other = QString::number(1 - conf);
        const QString text = pdfOf(*window);
        for (const QString& expected :
             {"Pentium " + n, "Keys " + n, "Reg " + n, "Local " + n, "Remote " + n, QString("alice"), QString("bob")})
            EXPECT_TRUE(text.contains(expected)) << expected.toStdString();
        for (const QString& absent : {"Pentium " + other, "Keys " + other, "Local " + other})
            EXPECT_FALSE(text.contains(absent)) << absent.toStdString();
        // GHOST has rows but no Net row: the main report is Net.
        EXPECT_FALSE(text.contains("GHOST"));
        // PC1's block holds its drives in root order, before PC2's block.
        const qsizetype pc1 = text.indexOf("PC1"), pc2 = text.indexOf("PC2");
        const qsizetype c = text.indexOf("C:\\"), d = text.indexOf("D:\\"), network = text.indexOf("N:\\");
        EXPECT_TRUE(pc1 < c && c < d && d < network && network < pc2) << text.toStdString();
    }
    EXPECT_TRUE(ui.boxes().isEmpty());
    EXPECT_FALSE(ui.busy());
}

TEST_F(PcConfigTest, SubreportsAreBoundByTheirNamesInTheOrderOfTheSources)
{
    const auto sources = PcConfigReport::sources(0);
    QStringList names;
    for (const auto& source : sources)
        names << source.subreport;
    EXPECT_EQ(names, QStringList({"", "SubPC", "SubIO", "SubOS", "SubDrives", "SubPrinters"}));
    EXPECT_EQ(sources[4].sql, "SELECT * FROM DrivesData WHERE ConfID=0 ORDER BY COMPUTERNAME, [Drive Root]");
    ReportObject report(PcConfigReport::definition());
    PcConfigReport::bind(report, fixture.db, 0);
    EXPECT_EQ(report.rows().rowCount(), 2);
    EXPECT_EQ(report.subreport("SubPC").rows().rowCount(), 3); // every computer's rows
    EXPECT_EQ(report.subreport("SubPrinters").rows().rowCount(), 2);
}

TEST_F(PcConfigTest, EmptyNetGivesAnEmptyReportWithoutMessage)
{
    fixture.db.execute("DELETE FROM Net");
    commands.mnuRepUserPCConfig_Click();
    frmCRPPC* window = findWindow();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->report()->rows().rowCount(), 0);
    EXPECT_TRUE(ui.boxes().isEmpty());
}

TEST_F(PcConfigTest, FailureShowsTheErrorAndLeavesNoWaitWindowNorHourglass)
{
    fixture.db.execute("DROP TABLE Input");
    commands.mnuRepUserPCConfig_Click();
    ASSERT_TRUE(findWindow());
    ASSERT_EQ(ui.boxes().size(), 1);
    EXPECT_TRUE(ui.boxes()[0].title.startsWith("Error #"));
    EXPECT_TRUE(ui.boxes()[0].text.contains("Input")) << ui.boxes()[0].text.toStdString();
    EXPECT_FALSE(ui.busy());
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->objectName() == "frmCompiling" && w->isVisible());
}

} // namespace
