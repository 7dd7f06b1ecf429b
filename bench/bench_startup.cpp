// Start-up with N computers' information files in the program's INF folder, against a bare insert
// of the same rows through SQLite's C API plus the tree of those computers: bench_startup [--smoke] [N]
#include "BenchSupport.h"
#include "ConsoleHost.h"
#include "InfoFileGenerator.h"
#include "Startup.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

namespace {
constexpr double kGoal = 1.3; // at most this times the bare insert plus the tree
constexpr int kRuns = 3;
} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const int computers = args.contains(QStringLiteral("--smoke")) ? 20 : args.isEmpty() ? 10000 : args[0].toInt();

    // A program folder of its own (the template and the INF folder), data and settings folders of its own.
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("program"));
    const QString data = dir.filePath(QStringLiteral("data"));
    const QString config = dir.filePath(QStringLiteral("config"));
    QDir().mkpath(program);
    QDir().mkpath(config);
    if (!QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/Template.kdb"),
                     program + QStringLiteral("/Template.kdb")) ||
        !InfoFileGenerator(42).writeFolder(program + QStringLiteral("/INF"), computers)) {
        std::fprintf(stderr, "bench_startup: cannot make the program folder\n");
        return 1;
    }
    qputenv("VANDADMIN_PROGRAM_DIR", program.toUtf8());
    qputenv("VANDADMIN_DATA_DIR", data.toUtf8());
    qputenv("VANDADMIN_CONFIG_DIR", config.toUtf8());

    ConsoleHost host;
    Startup startup(host, StartupPaths::fromEnvironment());
    const Stopwatch watch;
    if (startup.run({}) != StartupResult::MainWindowShown) {
        std::fprintf(stderr, "bench_startup: start-up did not show the main window\n");
        return 1;
    }
    const double startupSeconds = watch.wall();

    Seconds tree;
    for (int run = 0; run < kRuns; ++run) {
        const Stopwatch treeWatch;
        host.OpenQelDatabase();
        tree.keepBest(treeWatch);
    }
    const QString working = StartupPaths::fromEnvironment().workingDatabase();
    const Seconds bare = bestBareInsert(working, dir.filePath(QStringLiteral("bare.mdb")), kRuns);
    const double anchor = bare.wall + tree.wall;
    const double ratio = startupSeconds / anchor;
    std::printf("start-up with %d computers' files in the INF folder (geninf %d DIR 42), %lld rows; wall time\n",
                computers, computers, static_cast<long long>(inventoryRows(working)));
    std::printf("  start-up to the main window shown   %8.3f s  (one run)\n", startupSeconds);
    std::printf("    the tree of the imported computers (OpenQelDatabase, best of %d)  %8.3f s\n", kRuns, tree.wall);
    std::printf("    C-API bare insert of the same rows, one transaction (best of %d)  %8.3f s\n", kRuns, bare.wall);
    std::printf("    anchor: bare insert + tree  %8.3f s\n", anchor);
    std::printf("    start-up / anchor %.2fx   goal <= %.2fx  %s\n", ratio, kGoal, ratio <= kGoal ? "met" : "NOT MET");
    return 0;
}
