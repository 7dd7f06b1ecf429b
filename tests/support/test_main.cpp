#include "RegularFile.h"
#include "ScriptedUi.h"
#include "TempDataFolder.h"
#include "ThreadedSuites.h"

#include <QApplication>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>

// Every test runs with a QApplication (offscreen) and the scripted Ui installed, and with a data folder
// of its own, so that what the console keeps there (a spooled print run, a report's sorts) never goes to
// the user's. The files a test writes are at rest once written: imports take them at once, unless a test
// sets the settle time again. With --list-threaded it prints the tests of the suites marked as running
// threads of their own, for the ThreadSanitizer stage.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    if (argc == 2 && std::strcmp(argv[1], "--list-threaded") == 0) {
        for (const std::string& test : threadedTests())
            std::printf("%s\n", test.c_str());
        return 0;
    }
    files::setSettleTime(0);
    ScriptedUi ui;
    Ui::install(&ui);
    const TempDataFolder data;
    const int result = RUN_ALL_TESTS();
    Ui::install(nullptr);
    return result;
}
