/*
 * Starts the built console executable with every display variable removed and at most one put
 * back, its data and config directories redirected into a temporary folder. For each case it
 * checks for a normal exit with code 1 and the display message on standard error.
 */
#include "TestFolder.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

// The console started where no display can be opened says so and ends with a plain error code, not
// with Qt's abort.
TEST(WithoutDisplay, TheConsoleSaysItNeedsADisplayAndEndsWithAnError)
{
    // Each case sets at most one of DISPLAY and QT_QPA_PLATFORM, after all display variables have
    // been cleared.
    struct Case
    {
        const char* display;  // nullptr: unset
        const char* platform; // nullptr: unset
    };
    // Three cases: neither variable set, a DISPLAY value alone, and the xcb platform forced with
    // no DISPLAY.
    for (const Case& c : {Case{nullptr, nullptr}, Case{":97", nullptr}, Case{nullptr, "xcb"}}) {
        SCOPED_TRACE(c.display ? c.display : c.platform ? c.platform : "nothing");
        TestFolder folder;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The inherited environment loses every display variable first, so the host's own session
        // cannot reach the child.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QString::fromLatin1(name));
        if (c.display)
            env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(c.display));
        if (c.platform)
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QString::fromLatin1(c.platform));
        // The child's data and config go under the temporary folder, leaving the user's own
        // directories untouched.
        env.insert(QStringLiteral("VANDADMIN_DATA_DIR"), folder.path(QStringLiteral("data")));
        env.insert(QStringLiteral("VANDADMIN_CONFIG_DIR"), folder.path(QStringLiteral("config")));
        QProcess console;
        console.setProcessEnvironment(env);
        console.start(QStringLiteral(VANDADMIN_EXECUTABLE), {});
        // A 30-second limit: a hang fails the case instead of blocking the run.
        ASSERT_TRUE(console.waitForFinished(30000));
        // NormalExit together with code 1 tells a handled exit apart from an abort, which QProcess
        // reports as CrashExit.
        EXPECT_EQ(console.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(console.exitCode(), 1);
        EXPECT_TRUE(console.readAllStandardError().contains("needs a graphical display: DISPLAY or WAYLAND_DISPLAY"));
    }
}
