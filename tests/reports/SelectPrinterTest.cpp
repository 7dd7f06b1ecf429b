#include "FakePrinters.h"
#include "QtPrinters.h"
#include "ScriptedUi.h"
#include "frmSelectPrinter.h"

#include <QKeyEvent>
#include <QListWidget>
#include <QPrinter>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class SelectPrinterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ui.clear();
        printers.list = {{"P1", "usb://one", "Driver One", true}, {"P2", "smb://srv/p2", "Driver Two", false}};
    }
    QStringList entries(frmSelectPrinter& dialog)
    {
        QStringList texts;
        auto* list = dialog.findChild<QListWidget*>("LSTPrinters");
        for (int i = 0; i < list->count(); ++i)
            texts << list->item(i)->text();
        return texts;
    }

    ScriptedUi& ui = ScriptedUi::instance();
    FakePrinters printers;
    QPrinter printer;
};

TEST_F(SelectPrinterTest, ListsPrintersAndSelectsTheDefaultAgain)
{
    frmSelectPrinter dialog(printers, printer);
    EXPECT_EQ(dialog.windowTitle(), "Please Select a Printer");
    EXPECT_EQ(entries(dialog), QStringList({"P1 on usb://one", "P2 on smb://srv/p2"}));
    EXPECT_EQ(dialog.findChild<QListWidget*>("LSTPrinters")->currentRow(), 0);
    EXPECT_EQ(printers.defaults, QStringList({"P1"}));
    EXPECT_TRUE(dialog.PrinterName.isEmpty());
}

TEST_F(SelectPrinterTest, ClickChangesTheDefaultAtOnceAndCancelKeepsTheStrings)
{
    frmSelectPrinter dialog(printers, printer);
    dialog.findChild<QListWidget*>("LSTPrinters")->setCurrentRow(1);
    dialog.findChild<QPushButton*>("Command1")->click();
    EXPECT_EQ(printers.defaults, QStringList({"P1", "P2"}));
    EXPECT_TRUE(printers.list[1].isDefault);
    EXPECT_TRUE(dialog.PrinterName.isEmpty());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST_F(SelectPrinterTest, OkKeepsNamePortAndDriver)
{
    frmSelectPrinter dialog(printers, printer);
    dialog.findChild<QListWidget*>("LSTPrinters")->setCurrentRow(1);
    dialog.findChild<QPushButton*>("cmdOK")->click();
    EXPECT_EQ(dialog.PrinterName, "P2");
    EXPECT_EQ(dialog.PrinterPort, "smb://srv/p2");
    EXPECT_EQ(dialog.DriverName, "Driver Two");
}

TEST_F(SelectPrinterTest, WithoutPrintersTheListIsEmptyAndSetupDisabled)
{
    printers.list.clear();
    frmSelectPrinter dialog(printers, printer);
    EXPECT_TRUE(entries(dialog).isEmpty());
    EXPECT_FALSE(dialog.findChild<QPushButton*>("BTNSetup")->isEnabled());
    dialog.findChild<QPushButton*>("cmdOK")->click();
    EXPECT_TRUE(dialog.PrinterName.isEmpty());
    EXPECT_TRUE(printers.defaults.isEmpty());
}

TEST_F(SelectPrinterTest, FailuresToChangeTheDefault)
{
    printers.result = {PrinterBackend::Status::AccessFailed, 1030};
    frmSelectPrinter dialog(printers, printer);
    ASSERT_EQ(ui.boxes().size(), 2);
    EXPECT_EQ(ui.boxes()[0].text, "Could not access printer to change default printer.");
    EXPECT_EQ(ui.boxes()[1].text, "errval= 1030");
    EXPECT_EQ(ui.boxes()[0].flags, Ui::OkOnly);
    EXPECT_EQ(ui.boxes()[0].title, "");

    ui.clear();
    printers.result = {PrinterBackend::Status::SetFailed, 0};
    dialog.findChild<QListWidget*>("LSTPrinters")->setCurrentRow(1);
    ASSERT_EQ(ui.boxes().size(), 1);
    EXPECT_EQ(ui.boxes()[0].text, "Could not change default printer.");
}

TEST_F(SelectPrinterTest, EscapeOpensThePrintDialogInsteadOfClosing)
{
    frmSelectPrinter dialog(printers, printer);
    dialog.show();
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_EQ(ui.calls().size(), 1);
    EXPECT_EQ(ui.calls()[0].kind, "printer");
    EXPECT_EQ(entries(dialog).size(), 2);
}

struct UriCase
{
    const char* name;
    const char* uri;
    const char* shown;
};

class PrinterUri : public ::testing::TestWithParam<UriCase>
{
};

TEST_P(PrinterUri, ShownWithoutUserNameOrPassword)
{
    EXPECT_EQ(printerUriWithoutUserInfo(GetParam().uri), QString(GetParam().shown));
}

INSTANTIATE_TEST_SUITE_P(Printers, PrinterUri,
                         ::testing::Values(UriCase{"Plain", "ipp://host:631/printers/p", "ipp://host:631/printers/p"},
                                           UriCase{"UserAndPassword", "smb://user:secret@srv/p2", "smb://srv/p2"},
                                           UriCase{"UserOnly", "ipp://user@host/p", "ipp://host/p"},
                                           UriCase{"AtInThePathStays", "ipp://host/p@x", "ipp://host/p@x"},
                                           UriCase{"AtInPasswordAndPath", "smb://u:p@ss@srv/a@b", "smb://srv/a@b"},
                                           UriCase{"NoScheme", "usb", "usb"}, UriCase{"Empty", "", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
