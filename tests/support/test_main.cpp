#include "RegularFile.h"
#include "ScriptedUi.h"
#include "TempDataFolder.h"

#include <QApplication>
#include <gtest/gtest.h>

// Every test runs with a QApplication (offscreen) and the scripted Ui installed, and with a data folder
// of its own, so that what the console keeps there (a spooled print run, a report's sorts) never goes to
// the user's. The files a test writes are at rest once written: imports take them at once, unless a test
// sets the settle time again.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    files::setSettleTime(0);
    ScriptedUi ui;
    Ui::install(&ui);
    const TempDataFolder data;
    const int result = RUN_ALL_TESTS();
    Ui::install(nullptr);
    return result;
}
