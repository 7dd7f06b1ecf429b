#include "ScriptedUi.h"

#include <QApplication>
#include <gtest/gtest.h>

// Every test runs with a QApplication (offscreen) and the scripted Ui installed.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ScriptedUi ui;
    Ui::install(&ui);
    const int result = RUN_ALL_TESTS();
    Ui::install(nullptr);
    return result;
}
