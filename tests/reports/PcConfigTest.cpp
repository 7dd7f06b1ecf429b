/*
 * Tests the PC configuration report from start to finish: the menu command that opens its window,
 * how the report binds a main query and named subreports for one configuration, and what its PDF
 * shows. A DbSession opens the fixture's inventory database, and the menu command runs through a
 * Workspace and ReportCommands built on it. Windows are found among the top-level widgets by
 * object name. ScriptedUi records message boxes and the busy state, so each test can check that
 * nothing was shown. A derived fixture prints through the window's own Print action onto a PDF
 * printer.
 */
#include "../browser/BrowserFixture.h"
#include "ConsoleSettings.h"
#include "FakePrinters.h"
#include "PcConfigReport.h"
#include "PdfText.h"
#include "ReportCommands.h"
#include "ReportFixture.h"
#include "ReportObject.h"
#include "ReportPreview.h"
#include "ReportPrinting.h"
#include "WholeValues.h"
#include "Workspace.h"
#include "frmCRPPC.h"

#include <QAction>
#include <QApplication>
#include <QPrinter>
#include <QRegularExpression>

namespace {

class PcConfigTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The scripted UI is one shared instance, so boxes and queued answers from an earlier test
        // are cleared first.
        ui.clear();
        // The lowercase pc1 row holds configuration 1. The conf-1 run below expects "Keys 1" in
        // the PDF, so that row must be taken as PC1's despite its letter case.
        fixture.insert("Input", {"COMPUTERNAME", "ConfID", "Keyboard Name", "Mouse Name"},
                       {{"PC1", 0, "Keys 0", "Mouse 0"}, {"pc1", 1, "Keys 1", "Mouse 1"}});
        // A fatal assertion here ends the test before any command runs against a database the
        // session refused.
        ASSERT_TRUE(session.CheckDatabase(fixture.path));
    }
    void TearDown() override { delete findWindow(); }

    static frmCRPPC* findWindow()
    {
        // Windows passed to deleteLater are deleted first, so a window that is already closing is
        // neither returned nor deleted twice.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "frmCRPPC")
                return static_cast<frmCRPPC*>(w);
        return nullptr;
    }
    QString pdfOf(const frmCRPPC& window)
    {
        const QString path = fixture.folder.path("pc.pdf");
        // A fixed print time keeps the dated text the same from run to run.
        ReportPrinting::savePdf(*window.report(), path, QDateTime(QDate(2024, 5, 1), QTime(12, 0)));
        return pdfText(path);
    }

    // Members are built in declaration order, and each one below takes references to those above
    // it. Reordering them would hand over references to objects not yet built.
    ScriptedUi& ui = ScriptedUi::instance();
    ReportFixture fixture;
    RecordingMainWindow main;
    DbSession session{main, main, main, nullptr, fixture.folder.path()};
    TreeNavigation navigation{session, main, main, main};
    ConsoleSettings settings;
    Workspace workspace{session, navigation, main, main, main, nullptr, settings};
    ReportCommands commands{workspace, std::make_unique<FakePrinters>()};
};

TEST_F(PcConfigTest, EveryBlockShowsTheShownConfigurationPerComputer)
{
    for (int conf : {0, 1}) {
        SCOPED_TRACE(conf);
        // The shown configuration decides which ConfID the menu command reports, and the window
        // must carry it.
        navigation.setShowConf(conf);
        commands.mnuRepUserPCConfig_Click();
        frmCRPPC* window = findWindow();
        ASSERT_TRUE(window);
        EXPECT_EQ(window->ConfID, conf);
        EXPECT_EQ(window->windowTitle(), "PC Configuration Report");
        EXPECT_TRUE(window->windowState() & Qt::WindowMaximized);
        const QString n = QString::number(conf), other = QString::number(1 - conf);
        const QString text = pdfOf(*window);
        // Values numbered with the configuration come from tables filtered by ConfID. The names
        // alice and bob come from Net, which has no configuration.
        for (const QString& expected :
             {"Pentium " + n, "Keys " + n, "Reg " + n, "Local " + n, "Remote " + n, QString("alice"), QString("bob")})
            EXPECT_TRUE(text.contains(expected)) << expected.toStdString();
        // Values of the other configuration must not leak in: with conf 0, "Pentium 1" must be
        // absent.
        for (const QString& absent : {"Pentium " + other, "Keys " + other, "Local " + other})
            EXPECT_FALSE(text.contains(absent)) << absent.toStdString();
        // GHOST has rows but no Net row: the main report is Net.
        EXPECT_FALSE(text.contains("GHOST"));
        // PC1's block holds its drives in root order, before PC2's block.
        const qsizetype pc1 = text.indexOf("PC1"), pc2 = text.indexOf("PC2");
        // The drives query orders by computer and then by root, so C:, D: and N: follow PC1's name
        // and come before PC2's.
        const qsizetype c = text.indexOf("C:\\"), d = text.indexOf("D:\\"), network = text.indexOf("N:\\");
        EXPECT_TRUE(pc1 < c && c < d && d < network && network < pc2) << text.toStdString();
    }
    EXPECT_TRUE(ui.boxes().isEmpty());
    EXPECT_FALSE(ui.busy());
}

TEST_F(PcConfigTest, ABlockHoldsTheRowsOfItsComputerAsTheDatabaseComparesNames)
{
    // Two computers for the names' NOCASE key, which folds ASCII letters only.
    const QString upper = QString::fromUtf8("\u00c9COLE"), lower = QString::fromUtf8("\u00e9cole");
    // É and é differ only outside ASCII, so the NOCASE key keeps them as two computers, each with
    // its own drive.
    fixture.insert("Net", {"COMPUTERNAME"}, {{upper}, {lower}});
    fixture.insert("DrivesData", {"COMPUTERNAME", "ConfID", "Drive Root", "Drive Description"},
                   {{upper, 1, "E:\\", "Fixed drive"}, {lower, 1, "F:\\", "Fixed drive"}});
    ReportObject report(PcConfigReport::definition());
    PcConfigReport::bind(report, fixture.db, 1);
    const QString path = fixture.folder.path("pc.pdf");
    ReportPrinting::savePdf(report, path, QDateTime(QDate(2024, 5, 1), QTime(12, 0)));
    const QString text = pdfText(path);
    // The pattern matches a name only at the start of a line, where a block's heading stands.
    const qsizetype first =
        text.indexOf(QRegularExpression("^\\s*" + upper + "\\s", QRegularExpression::MultilineOption));
    const qsizetype second =
        text.indexOf(QRegularExpression("^\\s*" + lower + "\\s", QRegularExpression::MultilineOption));
    ASSERT_TRUE(first >= 0 && first < second) << text.toStdString();
    // Each block runs from its heading to the next heading, and the last one to the end of the
    // text. A drive found in the wrong block means it was bound to the wrong computer.
    const QString upperBlock = text.mid(first, second - first), lowerBlock = text.mid(second);
    EXPECT_TRUE(upperBlock.contains("E:\\") && !upperBlock.contains("F:\\")) << upperBlock.toStdString();
    EXPECT_TRUE(lowerBlock.contains("F:\\") && !lowerBlock.contains("E:\\")) << lowerBlock.toStdString();
}

TEST_F(PcConfigTest, SubreportsAreBoundByTheirNamesInTheOrderOfTheSources)
{
    const auto sources = PcConfigReport::sources(0);
    QStringList names;
    for (const auto& source : sources)
        names << source.subreport;
    // The first source has no subreport name because it is the main report.
    EXPECT_EQ(names, QStringList({"", "SubPC", "SubIO", "SubOS", "SubDrives", "SubPrinters"}));
    EXPECT_EQ(sources[4].sql, "SELECT * FROM DrivesData WHERE ConfID=0 ORDER BY COMPUTERNAME, [Drive Root]");
    ReportObject report(PcConfigReport::definition());
    PcConfigReport::bind(report, fixture.db, 0);
    // Net holds PC1 and PC2 only.
    EXPECT_EQ(report.rows().rowCount(), 2);
    EXPECT_EQ(report.subreport("SubPC").rows().rowCount(), 3); // every computer's rows
    // PC1's local and remote printers for configuration 0; PC2 has none.
    EXPECT_EQ(report.subreport("SubPrinters").rows().rowCount(), 2);
}

TEST_F(PcConfigTest, EmptyNetGivesAnEmptyReportWithoutMessage)
{
    // With Net empty, the window still opens, with no rows and no message box.
    fixture.db.execute("DELETE FROM Net");
    commands.mnuRepUserPCConfig_Click();
    frmCRPPC* window = findWindow();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->report()->rows().rowCount(), 0);
    EXPECT_TRUE(ui.boxes().isEmpty());
}

TEST_F(PcConfigTest, FailureShowsTheErrorAndLeavesNoWaitWindowNorHourglass)
{
    // Dropping Input makes the report's read of that table fail.
    fixture.db.execute("DROP TABLE Input");
    commands.mnuRepUserPCConfig_Click();
    ASSERT_TRUE(findWindow());
    ASSERT_EQ(ui.boxes().size(), 1);
    EXPECT_TRUE(ui.boxes()[0].title.startsWith("Error #"));
    EXPECT_TRUE(ui.boxes()[0].text.contains("Input")) << ui.boxes()[0].text.toStdString();
    EXPECT_FALSE(ui.busy());
    // frmCompiling is the wait window; none may stay visible after the failure.
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->objectName() == "frmCompiling" && w->isVisible());
}

// What the window prints on a PDF printer through its Print command.
class PcConfigPrintTest : public PcConfigTest
{
protected:
    QString printed(frmCRPPC& window)
    {
        const QString path = fixture.folder.path("printed.pdf");
        // The old file is removed so the checks read only this print's output.
        QFile::remove(path);
        ui.queuePrinter(true);
        window.findChild<QAction*>("mnuPrint")->trigger();
        return path;
    }
    frmCRPPC* open()
    {
        // The printer writes A4 PDF to printed.pdf, the file that printed() returns.
        printing.printer().setOutputFormat(QPrinter::PdfFormat);
        printing.printer().setOutputFileName(fixture.folder.path("printed.pdf"));
        printing.printer().setPageSize(QPageSize(QPageSize::A4));
        auto* window = new frmCRPPC(session.connection(), printing);
        window->ConfID = 1;
        window->show();
        return window;
    }
    ReportPrinting printing{std::make_unique<FakePrinters>()};
};

TEST_F(PcConfigPrintTest, PrintedPagesShowEveryValueWhole)
{
    writeLongValues(fixture);
    frmCRPPC* window = open();
    const QString path = printed(*window);
    EXPECT_EQ(pdfPageCount(path), window->viewer()->pageCount());
    // An ellipsis (U+2026) in the text would mean a value was cut short.
    EXPECT_FALSE(pdfText(path).contains(QChar(0x2026))) << pdfText(path).toStdString();
    EXPECT_EQ(valuesNotWhole(*window->report(), path), QStringList());
    EXPECT_TRUE(ui.boxes().isEmpty());
}

TEST_F(PcConfigPrintTest, AComputerGoingOnOverAPageIsNamedAtItsTop)
{
    // PC2 has no drives in the fixture, so these 70 rows are its whole drive list and run past
    // page 1. The arg call pads i to two digits, so 5 gives X05:\.
    for (int i = 0; i < 70; ++i)
        fixture.insert("DrivesData", {"COMPUTERNAME", "ConfID", "Drive Root", "Drive Description"},
                       {{"PC2", 1, QStringLiteral("X%1:\\").arg(i, 2, 10, QChar('0')), "Network drive"}});
    frmCRPPC* window = open();
    const QString path = printed(*window);
    // Page 2 must start with the title and column lines, then PC2 (continued), Drives (continued),
    // the Root and Description headers, and then a drive row.
    ASSERT_GE(pdfPageCount(path), 2);
    // PC2's drives go on over page 2, below its name and the drives' headers.
    EXPECT_TRUE(QRegularExpression("^\\s*PC Con.*\\n\\s*Computer.*\\n\\s*PC2 \\(continued\\)\\s*\\n\\s*Drives "
                                   "\\(continued\\)\\s*\\n\\s*Root\\s+Description.*\\n\\s*X\\d\\d:")
                    .match(pdfText(path, 2))
                    .hasMatch())
        << pdfText(path, 2).toStdString();
}

} // namespace
