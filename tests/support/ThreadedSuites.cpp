/*
 * Marked suite names are kept in a set that the THREADED_SUITE static initializers fill before
 * main. threadedTests then walks every registered suite and keeps the tests of marked ones whose
 * names avoid Kill, Fork and Death.
 */
#include "ThreadedSuites.h"

#include <gtest/gtest.h>
#include <set>

namespace {
std::set<std::string>& markedSuites()
{
    // A function-local static exists on first use, so marks made by static initializers in other
    // files work whatever their order.
    static std::set<std::string> suites;
    return suites;
}

// A suite's own name, without the prefix of its instantiation ("Reports/FirstPageTest").
std::string ownName(const std::string& suite)
{
    // "Reports/FirstPageTest" gives "FirstPageTest", and "ImportRun" stays as it is.
    const size_t slash = suite.rfind('/');
    return slash == std::string::npos ? suite : suite.substr(slash + 1);
}
} // namespace

bool markThreadedSuite(const char* suite)
{
    markedSuites().insert(suite);
    // Returning a value lets the macro be a static bool initializer.
    return true;
}

std::vector<std::string> threadedTests()
{
    std::vector<std::string> tests;
    const testing::UnitTest& unit = *testing::UnitTest::GetInstance();
    for (int s = 0; s < unit.total_test_suite_count(); ++s) {
        const testing::TestSuite& suite = *unit.GetTestSuite(s);
        if (markedSuites().count(ownName(suite.name())) == 0)
            continue;
        for (int t = 0; t < suite.total_test_count(); ++t) {
            const std::string name = suite.GetTestInfo(t)->name();
            // This is a plain substring test, so "KilledChild" or "ForkBomb" is left out as well.
            if (name.find("Kill") == std::string::npos && name.find("Fork") == std::string::npos &&
                name.find("Death") == std::string::npos)
                tests.push_back(std::string(suite.name()) + "." + name);
        }
    }
    return tests;
}
