#pragma once

#include <string>
#include <vector>

// The suites whose code under test runs threads of its own. The ThreadSanitizer stage of the test run
// runs exactly their tests, whatever their names, so a suite is marked beside its tests:
//     THREADED_SUITE(ImportRun);
// A test that forks a child is left out of that stage (Kill, Fork or Death in its name): the sanitizer
// misreports a child forked beside running threads.
bool markThreadedSuite(const char* suite);
#define THREADED_SUITE(suite) [[maybe_unused]] static const bool threadedSuite##suite = markThreadedSuite(#suite)

// The full names of this program's tests of the marked suites, but for those that fork: what
// `test_X --list-threaded` prints, one a line, for the stage to run each in a process of its own.
std::vector<std::string> threadedTests();
