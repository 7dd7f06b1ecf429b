// Start-up with N computers' information files in the program's INF folder, from launching the console
// to its main window shown, against a bare insert of the same rows through SQLite's C API plus the
// tree of those computers, at 2,000 and 10,000 computers unless told: bench_startup [--smoke] [N ...]
#include "BenchSupport.h"
#include "Files.h"
#include "InfoFileGenerator.h"
#include "frmMain.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <unistd.h>

namespace {
constexpr double kGoal = 1.3; // at most this times the bare insert plus the tree
constexpr int kRuns = 3;

// CPU time of every thread of a running process so far.
double processCpu(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    // The fields after the command's closing parenthesis; user and system time are the 12th and 13th.
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    return (fields.value(11).toDouble() + fields.value(12).toDouble()) / double(sysconf(_SC_CLK_TCK));
}

// One launch with `computers` computers' files; false when it could not be measured.
bool measure(int computers)
{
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
        return false;
    }
    // The console leaves files changed moments ago for its next import.
    QThread::msleep(files::DefaultSettleTime / 1000000);
    qputenv("VANDADMIN_PROGRAM_DIR", program.toUtf8());
    qputenv("VANDADMIN_DATA_DIR", data.toUtf8());
    qputenv("VANDADMIN_CONFIG_DIR", config.toUtf8());

    // The console itself, launched as a user launches it; it says when its main window is shown.
    QProcess console;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VANDADMIN_QUIT_WHEN_SHOWN"), QStringLiteral("1"));
    console.setProcessEnvironment(environment);
    console.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const Stopwatch watch;
    console.start(QCoreApplication::applicationDirPath() + QStringLiteral("/vandadmin"), QStringList());
    QByteArray said;
    while (!said.contains('\n') && console.waitForReadyRead(-1))
        said += console.readAllStandardOutput();
    const double startupSeconds = watch.wall();
    const double startupCpu = processCpu(console.processId());
    console.waitForFinished(-1);
    if (!said.startsWith("main window shown")) {
        std::fprintf(stderr, "bench_startup: the console did not show its main window\n");
        return false;
    }

    // The tree of the computers it imported, in a main window on the same working database.
    Seconds tree;
    {
        frmMain window;
        window.Form_Load();
        for (int run = 0; run < kRuns; ++run) {
            const Stopwatch treeWatch;
            window.OpenQelDatabase();
            tree.keepBest(treeWatch);
        }
    }
    const QString working = data + QStringLiteral("/Demodb.mdb");
    const Seconds bare = bestBareInsert(working, dir.filePath(QStringLiteral("bare.mdb")), kRuns);
    const double anchor = bare.wall + tree.wall;
    const double ratio = startupSeconds / anchor;
    std::printf("start-up with %d computers' files in the INF folder (geninf %d DIR 42), %lld rows; wall time\n",
                computers, computers, static_cast<long long>(inventoryRows(working)));
    std::printf("  launch of vandadmin to its main window shown  %8.3f s  (one run; CPU of all its threads %.3f s)\n",
                startupSeconds, startupCpu);
    std::printf("    the tree of the imported computers (OpenQelDatabase, best of %d)  %8.3f s  (%s)\n", kRuns,
                tree.wall, tree.cpuText().constData());
    std::printf("    C-API bare insert of the same rows, one transaction (best of %d)  %8.3f s  (%s)\n", kRuns,
                bare.wall, bare.cpuText().constData());
    std::printf("    anchor: bare insert + tree  %8.3f s\n", anchor);
    std::printf("    start-up / anchor %.2fx   goal <= %.2fx  %s\n", ratio, kGoal, ratio <= kGoal ? "met" : "NOT MET");
    std::fflush(stdout);
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    for (int computers : computerCounts(app.arguments().mid(1), {2000, 10000})) {
        if (!measure(computers))
            return 1;
    }
    return 0;
}
