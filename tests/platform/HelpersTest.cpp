/*
 * Tests free helpers and the QtUi layer: FormatMegabytes' rounding, LastInStr's positions,
 * CreateEmptyFile over files and links, IsFormLoaded's name lookup, file-dialog filters and modes,
 * select-all on focus, message boxes that copy their text and find their owner, and centreOver.
 * Each box test queues a zero-delay single-shot timer before showing a modal box. The timer runs
 * inside the box's own event loop, inspects QApplication::activeModalWidget() and accepts the box,
 * so the call that showed it returns.
 */
#include "Helpers.h"
#include "AppError.h"
#include "QtUi.h"
#include "TestFolder.h"
#include "WidgetHelpers.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>

namespace {

TEST(Helpers, FormatMegabytesCutsToHundredthsThenRoundsHalfToEven)
{
    struct Case
    {
        QVariant value;
        int unit;
        const char* expected;
    };
    // Unit 0 takes bytes: 3670016 / 1048576 is 3.5, and 524288 gives 0.5, which rounds to the even
    // 0. Unit 1 takes kilobytes: 1536 / 1024 is 1.5, which gives 2. An empty or non-numeric value
    // gives "".
    const Case cases[] = {
        {0, 0, ""},
        {QStringLiteral("abc"), 1, ""},
        {134217728, 0, "128Mb"},
        {1048576, 0, "1Mb"},
        {1073741824.0, 0, "1024Mb"},
        {524288, 0, "0Mb"},
        {3670016, 0, "4Mb"}, // 3.5 rounds up to the even 4
        {2621440, 0, "2Mb"}, // 2.5 rounds down to the even 2
        {1536, 1, "2Mb"},
        {2560, 1, "2Mb"},
        {QStringLiteral("2569.216"), 1, "2Mb"}, // 2.509 is cut to 2.50 first
        {QStringLiteral("2579.456"), 1, "3Mb"}, // 2.519 is cut to 2.51
        {QStringLiteral("65536 KB"), 1, "64Mb"},
        {5, 5, "0Mb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.toString().toStdString() + " unit " + std::to_string(c.unit));
        EXPECT_EQ(FormatMegabytes(c.value, c.unit), QString::fromLatin1(c.expected));
    }
    // A null QVariant is not formatted but thrown as an AppError, which must carry number 94.
    try {
        FormatMegabytes(QVariant::fromValue(nullptr), 0);
        FAIL() << "a Null value must reach the caller as an error";
    } catch (const AppError& error) {
        EXPECT_EQ(error.number(), 94);
    }
}

TEST(Helpers, LastInStrFindsTheLastExactOccurrence)
{
    struct Case
    {
        QString text;
        QString find;
        int expected;
    };
    // Positions are 1-based, and 0 means not found. In "C:\A\B" the backslashes stand at 3 and 5,
    // so the result is 5. "AAA" finds "AA" last at 2, overlapping the first match. "aB" holds no
    // lower-case "b". An empty find gives the text's length, 3.
    const Case cases[] = {
        {QStringLiteral("C:\\A\\B"), QStringLiteral("\\"), 5},
        {QStringLiteral("/inv/data"), QStringLiteral("/"), 5},
        {QStringLiteral("ABC"), QString(), 3},
        {QString(), QStringLiteral("x"), 0},
        {QStringLiteral("AAA"), QStringLiteral("AA"), 2},
        {QStringLiteral("ab"), QStringLiteral("abc"), 0},
        {QStringLiteral("aB"), QStringLiteral("b"), 0},
        {QString(40000, QLatin1Char('x')) + QStringLiteral("/y"), QStringLiteral("/"), 40001}, // past 16 bits
    };
    for (const Case& c : cases)
        EXPECT_EQ(LastInStr(c.text, c.find), c.expected) << c.text.left(20).toStdString();
}

TEST(Helpers, CreateEmptyFileLeavesAnEmptyRegularFileAndNeverWritesThroughALink)
{
    TestFolder folder;
    const QString marker = folder.write(QStringLiteral("PC1.pnf"), "personal details");
    const QString outside = folder.write(QStringLiteral("outside/secret"), "keep me");
    const QString link = folder.path(QStringLiteral("PC2.pnf"));
    ASSERT_TRUE(QFile::link(outside, link));

    EXPECT_TRUE(CreateEmptyFile(marker));
    EXPECT_EQ(QFileInfo(marker).size(), 0);
    // Over a link, the link itself becomes an empty regular file, while the 7 bytes of "keep me"
    // outside stay.
    EXPECT_TRUE(CreateEmptyFile(link));
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    EXPECT_EQ(QFileInfo(link).size(), 0);
    EXPECT_EQ(QFileInfo(outside).size(), 7);
    // A missing parent folder and a folder at the path both fail.
    EXPECT_FALSE(CreateEmptyFile(folder.path(QStringLiteral("missing/PC3.pnf"))));
    EXPECT_FALSE(CreateEmptyFile(folder.path(QStringLiteral("outside"))));
}

TEST(Helpers, IsFormLoadedComparesNamesExactlyWhileTheWindowExists)
{
    // The dialog is found by its exact object name alone, and once deleted it no longer counts.
    auto* window = new QDialog;
    window->setObjectName(QStringLiteral("frmPing"));
    EXPECT_TRUE(IsFormLoaded(QStringLiteral("frmPing"))); // hidden counts as loaded
    EXPECT_FALSE(IsFormLoaded(QStringLiteral("frmping")));
    delete window;
    EXPECT_FALSE(IsFormLoaded(QStringLiteral("frmPing")));
}

TEST(Helpers, FileFiltersMatchWithoutRegardToCaseAndStarDotStarIsEveryFile)
{
    const QStringList filters =
        QtUi::nameFilters(QStringLiteral("VAND Database (*.mdb)|*.MDB|Agreement File (*.*)|*.*"));
    ASSERT_EQ(filters.size(), 2);
    // Takes the patterns inside a filter's last parentheses and tries each space-separated
    // wildcard on the name; the match is case-sensitive, so x.mdb and X.MDB both matching shows
    // the filter lists patterns for both cases.
    auto matches = [](const QString& filter, const QString& name) {
        const QString patterns = filter.section(QLatin1Char('('), -1).chopped(1);
        for (const QString& pattern : patterns.split(QLatin1Char(' '))) {
            if (QRegularExpression(QRegularExpression::wildcardToRegularExpression(pattern)).match(name).hasMatch())
                return true;
        }
        return false;
    };
    EXPECT_TRUE(filters[0].startsWith(QStringLiteral("VAND Database (*.mdb) (")));
    EXPECT_TRUE(matches(filters[0], QStringLiteral("x.mdb")));
    EXPECT_TRUE(matches(filters[0], QStringLiteral("X.MDB")));
    EXPECT_FALSE(matches(filters[0], QStringLiteral("x.kdb")));
    // "*.*" must match a name without any dot.
    EXPECT_TRUE(matches(filters[1], QStringLiteral("README")));

    QFileDialog open;
    // The last argument false prepares an open dialog, true a save dialog.
    QtUi::prepareFileDialog(open,
                            {QStringLiteral("VAND Database (*.mdb)|*.MDB"), QStringLiteral("Select"),
                             QStringLiteral("mdb"), nullptr, QString()},
                            false);
    EXPECT_EQ(open.fileMode(), QFileDialog::AnyFile); // a new database is named here
    EXPECT_EQ(open.acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_EQ(open.defaultSuffix(), QStringLiteral("mdb"));
    QFileDialog save;
    QtUi::prepareFileDialog(
        save, {QStringLiteral("Export File (*.csv)|*.csv"), QString(), QStringLiteral("csv"), nullptr, QString()},
        true);
    EXPECT_EQ(save.acceptMode(), QFileDialog::AcceptSave);
    EXPECT_TRUE(save.testOption(QFileDialog::DontConfirmOverwrite)); // the callers ask themselves
}

TEST(Helpers, SelectAllOnFocusSurvivesTheClickThatGaveTheFocus)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* first = new QLineEdit(QStringLiteral("first"));
    auto* box = new QLineEdit(QStringLiteral("C:/inventory/data"));
    layout->addWidget(first);
    layout->addWidget(box);
    selectAllOnFocus(box);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    first->setFocus();

    // A click at x = 5 would normally place the cursor and drop any selection; the text must still
    // be wholly selected after it.
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(5, box->height() / 2));
    QTest::qWait(20);
    ASSERT_TRUE(box->hasFocus());
    EXPECT_EQ(box->selectedText(), box->text());

    first->setFocus();
    // Tab from the first box gives the focus by keyboard, which must select everything as well.
    QTest::keyClick(first, Qt::Key_Tab);
    QTest::qWait(20);
    EXPECT_EQ(box->selectedText(), box->text());
}

// A box naming 2,000 files stays within the screen and says how many it leaves out; Ctrl+C on it
// copies every name.
TEST(Helpers, ABoxOfManyNamesFitsTheScreenAndCopiesThemAll)
{
    QStringList names;
    // Names PC0000 to PC1999, four digits padded with zeros.
    for (int i = 0; i < 2000; ++i)
        names << QStringLiteral("PC%1.INF: not a regular file").arg(i, 4, 10, QLatin1Char('0'));
    const QString heading = QStringLiteral("These original configurations could not be replaced:\r\n\r\n");
    QtUi ui;
    bool checked = false;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        // The box shows the first 20 names, PC0000 to PC0019, and counts the 2000 − 20 = 1980 it
        // leaves out.
        EXPECT_TRUE(box->text().endsWith("PC0019.INF: not a regular file\r\n... and 1980 more."));
        EXPECT_LE(box->frameGeometry().height(), box->screen()->availableGeometry().height());
        QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
        // The clipboard gets the heading and every name, not the shortened text shown.
        EXPECT_EQ(QGuiApplication::clipboard()->text(), heading + names.join("\r\n"));
        checked = true;
        box->accept();
    });
    ui.namesBox(heading, names, QStringLiteral("\r\n"), Ui::Critical, QStringLiteral("Update incomplete"));
    EXPECT_TRUE(checked);
}

// Ctrl+C on any box copies its text, as on a box of names: an error's box (titled with its number,
// which the text does not repeat) and start-up's boxes alike.
TEST(Helpers, CtrlCOnEveryBoxCopiesItsText)
{
    struct Case
    {
        const char* title;
        std::function<void(Ui&)> show;
        QString text;
    };
    const QString missing = QStringLiteral("VAND Admin is not installed properly!\r\n'Template.kdb' file is missing "
                                           "from the '/usr/lib/vandadmin' folder. Please re-install the VAND admin "
                                           "module.");
    const Case cases[] = {
        {"Error #26", [](Ui& ui) { ui.errorBox(AppError(26, QStringLiteral("The database has no table 'Net'."))); },
         QStringLiteral("The database has no table 'Net'.")},
        {"Run-time error",
         [](Ui& ui) {
             ui.msgBox(QStringLiteral("Run-time error '75':\r\n\r\nThe data folder cannot be made."), Ui::Critical);
         },
         QStringLiteral("Run-time error '75':\r\n\r\nThe data folder cannot be made.")},
        {"Template.kdb Not Found",
         [&missing](Ui& ui) { ui.msgBox(missing, Ui::Question, QStringLiteral("Template.kdb Not Found")); }, missing},
    };
    QtUi ui;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // Set to "before" each round, so a copy that did nothing fails the check.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        bool copied = false;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
            EXPECT_EQ(QGuiApplication::clipboard()->text(), c.text);
            copied = true;
            box->accept();
        });
        c.show(ui);
        EXPECT_TRUE(copied);
    }
}

// A box opens over the window in front: the modal dialog whose button ran the command, also when no
// window is active at that moment (just after another box closed, before the window system gives the
// focus back); over the main window, a box that follows another opens where the first did.
TEST(Helpers, ABoxOpensOverTheWindowInFront)
{
    QtUi ui;
    // Queues a timer that records the parent of the next modal box and accepts it, runs before,
    // then shows a box and returns that parent.
    const auto ownerOfNextBox = [&ui](const std::function<void()>& before) {
        QWidget* owner = nullptr;
        QTimer::singleShot(0, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                owner = box->parentWidget();
                box->accept();
            }
        });
        before();
        ui.msgBox(QStringLiteral("Import Successful!"), Ui::OkOnly, QStringLiteral("Import Ok!"));
        return owner;
    };
    // Clears the active window, as just after a box has closed.
    const auto noneActive = [] { QApplication::setActiveWindow(nullptr); };

    QWidget main;
    main.show();
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    EXPECT_EQ(ownerOfNextBox([] {}), &main);
    EXPECT_EQ(ownerOfNextBox(noneActive), &main);

    QDialog dialog(&main);
    QWidget* overDialog = nullptr;
    // The timer runs inside the dialog's exec loop, so the box is shown while the dialog is in
    // front but no window is active.
    QTimer::singleShot(0, [&] {
        overDialog = ownerOfNextBox(noneActive);
        dialog.accept();
    });
    dialog.exec();
    EXPECT_EQ(overDialog, &dialog);
}

// A window centred over a small owner in the screen's corner stays whole on the screen; over a
// maximised owner it stands in the screen's centre.
TEST(Helpers, ACentredWindowStaysOnTheScreen)
{
    QWidget owner;
    owner.setGeometry(10, 10, 200, 150);
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    QWidget small;
    small.resize(100, 50);
    // A 100×50 window over a 200×150 owner fits on the screen, so the two centres coincide.
    centreOver(small, &owner);
    EXPECT_EQ(small.frameGeometry().center(), owner.frameGeometry().center());
    QWidget large;
    large.resize(400, 300);
    // Centred on the owner's middle near x = 110, a 400×300 window's left edge would fall near 110
    // − 200 = −90, so it must be moved until it lies wholly within the available area.
    centreOver(large, &owner);
    EXPECT_TRUE(owner.screen()->availableGeometry().contains(QRect(large.pos(), large.size())));
    // Over a window asked to be maximised, before its new geometry is known: the screen's centre.
    owner.setWindowState(Qt::WindowMaximized);
    centreOver(small, &owner);
    // Compared with the screen's available centre, not the owner's.
    EXPECT_EQ(small.frameGeometry().center(), owner.screen()->availableGeometry().center());
}

} // namespace
