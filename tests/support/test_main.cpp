#include "Files.h"
#include "ScriptedUi.h"

#include <QApplication>
#include <gtest/gtest.h>

// Every test runs with a QApplication (offscreen) and the scripted Ui installed. The files a test writes
// are at rest once written: imports take them at once, unless a test sets the settle time again.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    files::setSettleTime(0);
    ScriptedUi ui;
    Ui::install(&ui);
    const int result = RUN_ALL_TESTS();
    Ui::install(nullptr);
    return result;
}
