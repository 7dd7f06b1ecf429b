/*
 * Checks that every dialog of the console, and the message boxes of the Qt UI, reach the window
 * manager as fixed dialogs, and that a minimised modal window returns while a ModalWindowGuard
 * exists. Each dialog is built by its own factory lambda from shared objects declared once, then
 * shown, checked and destroyed before the next. The message box blocks inside msgBox, so its check
 * runs from a zero-delay timer in that box's event loop.
 */
#include "FakeConsole.h"
#include "ModalWindowGuard.h"
#include "Printers.h"
#include "QtUi.h"
#include "ReportPrinting.h"
#include "ScriptedUi.h"
#include "TempConfig.h"
#include "TestFolder.h"
#include "frmAbout.h"
#include "frmCustomReports.h"
#include "frmImport.h"
#include "frmLogin.h"
#include "frmLoginVerify.h"
#include "frmOptions.h"
#include "frmPing.h"
#include "frmProperties.h"
#include "frmSelectPrinter.h"
#include "frmSystemProp.h"
#include "frmUsers.h"

#include <QApplication>
#include <QMessageBox>
#include <QPrinter>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A printer backend with no printers and no default: setDefault returns an empty Result and
// printFile reports AccessFailed.
class NoPrinters : public PrinterBackend
{
public:
    std::vector<PrinterEntry> printers() override { return {}; }
    std::optional<PrinterEntry> defaultPrinter() override { return std::nullopt; }
    Result setDefault(const QString&) override { return {}; }
    Result printFile(const QString&, const QString&, const QString&,
                     const std::vector<std::pair<QString, QString>>&) override
    {
        return {Status::AccessFailed, 0};
    }
};

// What the window manager is told of a shown dialog: a dialog's title bar without a minimise or
// maximise button, and a size the user cannot change.
::testing::AssertionResult showsAsFixedDialog(QWidget& dialog)
{
    // Shown first and waited for, since the window handle and its flags are only there once the
    // widget is on screen.
    dialog.show();
    if (!QTest::qWaitForWindowExposed(&dialog))
        return ::testing::AssertionFailure() << "not shown";
    const Qt::WindowFlags flags = dialog.windowHandle()->flags();
    // The type bits must equal Dialog exactly, and a minimum size equal to the maximum means the
    // size is fixed.
    if ((flags & Qt::WindowType_Mask) != Qt::Dialog)
        return ::testing::AssertionFailure() << "not a dialog";
    if (flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint))
        return ::testing::AssertionFailure() << "a minimise or maximise button";
    if (!(flags & Qt::WindowTitleHint))
        return ::testing::AssertionFailure() << "no title bar";
    if (dialog.windowHandle()->minimumSize() != dialog.windowHandle()->maximumSize())
        return ::testing::AssertionFailure() << "resizable";
    return ::testing::AssertionSuccess();
}

TEST(FixedDialogs, NoneHasAMinimiseOrMaximiseButtonOrCanBeResized)
{
    TempConfig config;
    TestFolder folder;
    FakeConsole console;
    // ReportPrinting owns its own backend, while frmSelectPrinter only refers to printers and
    // printer, which therefore outlive every dialog made in the loop.
    ReportPrinting printing(std::make_unique<NoPrinters>());
    NoPrinters printers;
    QPrinter printer;
    const struct
    {
        const char* name;
        std::function<std::unique_ptr<QDialog>()> make;
    } dialogs[] = {
        {"options", [&] { return std::make_unique<frmOptions>(console.session, console.settings); }},
        {"administrators", [&] { return std::make_unique<frmUsers>(console.settings); }},
        {"about", [] { return std::make_unique<frmAbout>(); }},
        {"logon", [&] { return std::make_unique<frmLogin>(console.settings); }},
        {"password", [] { return std::make_unique<frmLoginVerify>(); }},
        {"import",
         [&] {
             return std::make_unique<frmImport>(console.session.connection(), console.settings, ImportTimeFrame{},
                                                folder.path());
         }},
        {"property sheet", [&] { return std::make_unique<frmProperties>(console.session); }},
        {"database properties", [] { return std::make_unique<frmSystemProp>(frmSystemProp::Values{}); }},
        {"ping", [&] { return std::make_unique<frmPing>(console.session); }},
        {"custom reports",
         [&] { return std::make_unique<frmCustomReports>(console.session.connection(), printing, folder.path()); }},
        {"printer selection", [&] { return std::make_unique<frmSelectPrinter>(printers, printer); }},
    };
    // Each dialog is destroyed at the end of its pass, before the next is made.
    for (const auto& dialog : dialogs) {
        const std::unique_ptr<QDialog> shown = dialog.make();
        EXPECT_TRUE(showsAsFixedDialog(*shown)) << dialog.name;
    }

    // The message boxes of the Qt door.
    QtUi ui;
    bool checked = false;
    // msgBox returns only after the box closes, so this callback finds it as the active modal
    // widget, checks it and accepts it; checked proves the callback ran, and a failing ASSERT_NE
    // only leaves the lambda.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(showsAsFixedDialog(*box)) << "message box";
        // A box as short as its text still has room for its whole title bar.
        EXPECT_GE(box->width(), QtUi::titleBarWidth(QStringLiteral("Import Ok!")));
        checked = true;
        box->accept();
    });
    ui.msgBox(QStringLiteral("Import Successful!"), Ui::OkOnly, QStringLiteral("Import Ok!"));
    EXPECT_TRUE(checked);
}

// A modal window that the window manager minimises comes back at once: the console's other windows
// ignore input while it stands.
TEST(FixedDialogs, AMinimisedModalDialogComesBack)
{
    // The guard stays alive for the whole test; without it the minimised dialog is not expected to
    // come back.
    const ModalWindowGuard guard;
    QWidget owner;
    owner.show();
    frmAbout about;
    // Passing its own flags keeps the dialog a separate window with an owner instead of turning it
    // into a child widget.
    about.setParent(&owner, about.windowFlags());
    about.setWindowModality(Qt::ApplicationModal);
    about.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));

    about.setWindowState(about.windowState() | Qt::WindowMinimized);
    // Waits up to one second for the dialog to leave the minimised state.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !about.isMinimized(); }, 1000));
    EXPECT_TRUE(about.isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), &about);

    // A window that is not modal stays minimised.
    QWidget plain;
    // The plain window is given 50 milliseconds and must still be minimised after them.
    plain.show();
    plain.setWindowState(Qt::WindowMinimized);
    QTest::qWait(50);
    EXPECT_TRUE(plain.isMinimized());
}

} // namespace
