/*
 * Exercises the admin menu commands and the About and Help windows against a scripted UI that
 * records message boxes, opened addresses and modal dialogs instead of showing them. Each fixture
 * clears that record in SetUp, so boxes() and calls() hold only what the current test caused. The
 * Help tests point the program folder at a temporary one and write their own pages into it, while
 * one test reads the pages shipped beside the test binary. The About tests drive the dialog
 * directly, through clicks, enter events and its mouse-move handlers, and read back the label
 * colours.
 */
#include "AdminCommands.h"
#include "FakeConsole.h"
#include "ProgramVersion.h"
#include "ScriptedUi.h"
#include "TempConfig.h"
#include "frmAbout.h"
#include "frmHelp.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>
#include <gtest/gtest.h>

namespace {

// The scripted UI is a single shared instance, which is why every fixture clears it before each
// test.
ScriptedUi& ui()
{
    return ScriptedUi::instance();
}

// Keeps, in call order, the title of each recorded call of kind "url"; the scripted UI files the
// opened address under the title.
QStringList urlsOpened()
{
    QStringList urls;
    for (const ScriptedUi::Call& call : ui().calls()) {
        if (call.kind == "url")
            urls << call.title;
    }
    return urls;
}

// Points the program folder at a temporary one for the life of the object.
class ProgramFolder
{
public:
    // The previous value is kept so the destructor can put it back after the test.
    ProgramFolder() : m_old(qgetenv("VANDADMIN_PROGRAM_DIR"))
    {
        // m_folder is declared after m_old and so is already constructed here, which makes its
        // path usable in this body.
        qputenv("VANDADMIN_PROGRAM_DIR", m_folder.path().toUtf8());
    }
    ~ProgramFolder() { qputenv("VANDADMIN_PROGRAM_DIR", m_old); }
    const TestFolder& folder() const { return m_folder; }

private:
    QByteArray m_old;
    TestFolder m_folder;
};

class AdminCommandsTest : public ::testing::Test
{
protected:
    void SetUp() override { ui().clear(); }

    TempConfig config;
    FakeConsole console;
    AdminCommands commands{console.workspace};
};

// Three web calls must yield one address and six email calls four, so the remaining indexes, -1
// among them, open nothing.
TEST_F(AdminCommandsTest, MakerLinksOpenTheirAddresses)
{
    for (int index : {0, 1, -1})
        commands.mnuOzuWeb_Click(index);
    for (int index : {0, 1, 2, 3, 4, -1})
        commands.mnuOzuEmail_Click(index);
    EXPECT_EQ(urlsOpened(), QStringList({"http://www.example.com", "mailto:sales.europe@example.com",
                                         "mailto:support.europe@example.com", "mailto:sales.america@example.com",
                                         "mailto:support.america@example.com"}));
}

// One answer is queued per window; each records the dialog's objectName and rejects it, so the
// list checks that the three commands open their windows modally and in the order called.
TEST_F(AdminCommandsTest, WindowsAreShownModally)
{
    QStringList shown;
    for (int i = 0; i < 3; ++i)
        ui().queueModal([&shown](QDialog& dialog) {
            shown << dialog.objectName();
            return int(QDialog::Rejected);
        });
    commands.mnuUsers_Click();
    commands.mnuViewOptions_Click();
    commands.mnuHelpAbout_Click();
    EXPECT_EQ(shown, QStringList({"frmUsers", "frmOptions", "frmAbout"}));
}

// The temporary program folder has no help pages at all.
TEST_F(AdminCommandsTest, HelpWithoutItsPagesSaysSo)
{
    ProgramFolder program;
    commands.mnuHelpContents_Click();
    commands.mnuHelpSearch_Click();
    // Each of the two commands gives one box naming the contents page, with flags 0, and no
    // frmHelp window is created under the console window.
    ASSERT_EQ(ui().boxes().size(), 2);
    EXPECT_TRUE(ui().boxes()[0].text.contains("index.html"));
    EXPECT_EQ(ui().boxes()[0].flags, 0);
    EXPECT_EQ(console.window.findChild<frmHelp*>(), nullptr);
}

// The contents page links two existing pages, a missing page and a web address; only the two local
// pages that exist become entries after the first row, each titled from its title element.
TEST_F(AdminCommandsTest, HelpShowsContentsAndSearchesThePages)
{
    ProgramFolder program;
    program.folder().write("help/index.html", "<html><head><title>Contents</title></head><body>"
                                              "<a href=\"a.html\">A</a> <a href=\"b.html#x\">B</a> "
                                              "<a href=\"missing.html\">M</a> <a href=\"http://x/y.html\">W</a>"
                                              "</body></html>");
    program.folder().write("help/a.html", "<html><head><title>Backup pages</title></head><body>"
                                          "Backup writes an archive.</body></html>");
    program.folder().write("help/b.html", "<html><head><title>Import</title></head><body>"
                                          "Import reads the archive of <b>files</b>.</body></html>");
    commands.mnuHelpContents_Click();
    auto* help = console.window.findChild<frmHelp*>();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(help->tabHelp->currentIndex(), 0);
    ASSERT_EQ(help->lstContents->count(), 3);
    EXPECT_EQ(help->lstContents->item(1)->text(), "Backup pages");
    EXPECT_EQ(help->lstContents->item(2)->text(), "Import");
    EXPECT_TRUE(help->txtPage->source().toLocalFile().endsWith("/help/index.html"));

    // A second command reuses the open window, so there is still one frmHelp, and switches it to
    // tab 1.
    commands.mnuHelpSearch_Click();
    EXPECT_EQ(console.window.findChildren<frmHelp*>().size(), 1);
    EXPECT_EQ(help->tabHelp->currentIndex(), 1);
    // Words match regardless of case and a page must hold every word: "ARCHIVE files" finds only
    // Import because "files" is only there, despite the bold markup, and "pages" finds Backup
    // pages only through its title.
    const std::pair<QString, QStringList> searches[] = {
        {"archive", {"Backup pages", "Import"}}, {"ARCHIVE files", {"Import"}}, {"pages", {"Backup pages"}}};
    for (const auto& [words, titles] : searches) {
        help->txtSearch->setText(words);
        help->cmdSearch->click();
        QStringList found;
        for (int i = 0; i < help->lstResults->count(); ++i)
            found << help->lstResults->item(i)->text();
        EXPECT_EQ(found, titles) << words.toStdString();
    }
    // Choosing the first result loads that page into txtPage; no box appeared at any point of the
    // search.
    help->lstResults->setCurrentRow(0);
    EXPECT_TRUE(help->txtPage->toPlainText().contains("Backup writes"));
    EXPECT_TRUE(ui().boxes().isEmpty());

    // Esc closes it, from whichever of its parts has the focus.
    for (QWidget* focus : {static_cast<QWidget*>(help->txtSearch), static_cast<QWidget*>(help->lstContents),
                           static_cast<QWidget*>(help->txtPage)}) {
        // The window is reopened before each Esc press and must be active first, since key clicks
        // reach only the focused widget of an active window.
        commands.mnuHelpContents_Click();
        ASSERT_TRUE(QTest::qWaitForWindowActive(help));
        focus->setFocus();
        QTest::keyClick(focus, Qt::Key_Escape);
        EXPECT_FALSE(help->isVisible()) << focus->objectName().toStdString();
    }
}

// Every double-quoted href of the shipped contents page must name a file in the help folder; at
// least five links guard against an empty or cut-short page.
TEST(HelpPages, EveryPageOfTheContentsShips)
{
    const QString folder = QCoreApplication::applicationDirPath() + "/help";
    QFile contents(folder + "/" + frmHelp::ContentsPage);
    ASSERT_TRUE(contents.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(contents.readAll());
    const QRegularExpression link("href=\"([^\"]+)\"");
    int pages = 0;
    for (const QRegularExpressionMatch& match : link.globalMatch(html)) {
        EXPECT_TRUE(QFileInfo(folder + "/" + match.captured(1)).isFile()) << match.captured(1).toStdString();
        ++pages;
    }
    EXPECT_GE(pages, 5);
}

class AboutTest : public ::testing::Test
{
protected:
    void SetUp() override { ui().clear(); }

    static QColor colour(const QLabel* label) { return label->palette().color(QPalette::WindowText); }

    // Which of txtEmail(0..3) and lblWeb show the hover colour.
    QString hovered() const
    {
        QString marks;
        for (const QLabel* label :
             {about.txtEmail[0], about.txtEmail[1], about.txtEmail[2], about.txtEmail[3], about.lblWeb})
            marks += colour(label) == frmAbout::HoverColour ? 'R' : colour(label) == frmAbout::LinkColour ? 'b' : '?';
        return marks;
    }

    frmAbout about;
};

// The txtEmail indexes do not follow the order in which the contacts are listed, so each index is
// checked against its own text.
TEST_F(AboutTest, ShowsTitleVersionAndContacts)
{
    EXPECT_EQ(about.windowTitle(), "About VandPro");
    EXPECT_EQ(about.lblTitle->text(), "VAND Pro Admin Module");
    EXPECT_EQ(about.lblVersion->text(), "Version 1.20.8");
    EXPECT_EQ(about.lblDescription->text(), "Administration Module for VandPro");
    EXPECT_EQ(about.txtEmail[2]->text(), "sales.europe@example.com");
    EXPECT_EQ(about.txtEmail[0]->text(), "support.europe@example.com");
    EXPECT_EQ(about.txtEmail[1]->text(), "sales.america@example.com");
    EXPECT_EQ(about.txtEmail[3]->text(), "support.america@example.com");
    EXPECT_EQ(about.lblWeb->text(), "www.example.com");
    EXPECT_TRUE(about.lblWeb->font().underline());
    EXPECT_EQ(hovered(), "bbbbb");
}

TEST_F(AboutTest, LinksOpenWhatTheyShow)
{
    for (int i = 0; i < 4; ++i)
        QTest::mouseClick(about.txtEmail[static_cast<size_t>(i)], Qt::LeftButton);
    QTest::mouseClick(about.lblWeb, Qt::LeftButton);
    QStringList expected;
    for (int i = 0; i < 4; ++i)
        expected << "mailto:" + about.txtEmail[static_cast<size_t>(i)]->text();
    expected << "http://" + about.lblWeb->text();
    EXPECT_EQ(urlsOpened(), expected);
}

// Highlighting one link clears the others, an Enter event on a label acts like its mouse move, and
// Form_MouseMove clears every highlight.
TEST_F(AboutTest, LinksTurnRedWhileTheMouseIsOverThem)
{
    about.txtEmail_MouseMove(0);
    EXPECT_EQ(hovered(), "Rbbbb");
    about.txtEmail_MouseMove(1);
    EXPECT_EQ(hovered(), "bRbbb");
    about.Form_MouseMove();
    EXPECT_EQ(hovered(), "bbbbb");
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(about.lblWeb, &enter);
    EXPECT_EQ(hovered(), "bbbbR");
    QCoreApplication::sendEvent(about.txtEmail[3], &enter);
    EXPECT_EQ(hovered(), "bbbRb");
    QTest::mouseMove(&about, QPoint(2, 2));
    about.Form_MouseMove();
    EXPECT_EQ(hovered(), "bbbbb");
}

TEST_F(AboutTest, OkAndEscClose)
{
    about.show();
    QTest::keyClick(&about, Qt::Key_Escape);
    EXPECT_FALSE(about.isVisible());
    about.show();
    about.cmdOK->click();
    EXPECT_FALSE(about.isVisible());
}

} // namespace
