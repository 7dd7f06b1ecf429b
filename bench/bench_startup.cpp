// Start-up with N computers' information files in the program's INF folder, from launching the console
// to its main window shown, against a bare insert of the same rows through SQLite's C API plus the
// tree of those computers, at 2,000 and 10,000 computers unless told: bench_startup [--smoke] [N ...].
// A start is a new process, so the bare insert runs in one of its own too.
#include "BenchSupport.h"
#include "InfoFileGenerator.h"
#include "RegularFile.h"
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

// One launch of the console as a user launches it, a first start: from the program folder `program`,
// with a data folder that does not exist yet and an empty settings folder; false when it did not show
// its main window.
bool launch(const QString& program, const QString& data, const QString& config, Seconds& best)
{
    QDir().mkpath(config);
    QProcess console;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VANDADMIN_PROGRAM_DIR"), program);
    environment.insert(QStringLiteral("VANDADMIN_DATA_DIR"), data);
    environment.insert(QStringLiteral("VANDADMIN_CONFIG_DIR"), config);
    // It says when its main window is shown, and ends.
    environment.insert(QStringLiteral("VANDADMIN_QUIT_WHEN_SHOWN"), QStringLiteral("1"));
    console.setProcessEnvironment(environment);
    console.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const Stopwatch watch;
    console.start(QCoreApplication::applicationDirPath() + QStringLiteral("/vandadmin"), QStringList());
    QByteArray said;
    while (!said.contains('\n') && console.waitForReadyRead(-1))
        said += console.readAllStandardOutput();
    const double wall = watch.wall();
    const double cpu = processCpu(console.processId());
    console.waitForFinished(-1);
    if (!said.startsWith("main window shown")) {
        std::fprintf(stderr, "bench_startup: the console did not show its main window\n");
        return false;
    }
    best.keepBest(wall, cpu, cpu);
    return true;
}

// Launches with `computers` computers' files, each a first start; false when they could not be measured.
bool measure(int computers)
{
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("program"));
    QDir().mkpath(program);
    if (!QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/Template.kdb"),
                     program + QStringLiteral("/Template.kdb")) ||
        !InfoFileGenerator(42).writeFolder(program + QStringLiteral("/INF"), computers)) {
        std::fprintf(stderr, "bench_startup: cannot make the program folder\n");
        return false;
    }
    // The console leaves files changed moments ago for its next import.
    QThread::msleep(files::DefaultSettleTime / 1000000);
    Seconds startup;
    QString data;
    for (int run = 0; run < kRuns; ++run) {
        data = dir.filePath(QStringLiteral("data%1").arg(run));
        if (!launch(program, data, dir.filePath(QStringLiteral("config%1").arg(run)), startup))
            return false;
    }
    // The main window below works on the last launch's folders.
    qputenv("VANDADMIN_PROGRAM_DIR", program.toUtf8());
    qputenv("VANDADMIN_DATA_DIR", data.toUtf8());
    qputenv("VANDADMIN_CONFIG_DIR", dir.filePath(QStringLiteral("config%1").arg(kRuns - 1)).toUtf8());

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
    Seconds bare;
    for (int run = 0; run < kRuns; ++run) {
        if (!bareInsertInChild(working, dir.filePath(QStringLiteral("bare.mdb")), bare)) {
            std::fprintf(stderr, "bench_startup: the bare insert failed\n");
            return false;
        }
    }
    const Seconds warmBare = bestBareInsert(working, dir.filePath(QStringLiteral("bare.mdb")), kRuns);
    const double anchor = bare.wall + tree.wall;
    const double ratio = startup.wall / anchor;
    std::printf("start-up with %d computers' files in the INF folder (geninf %d DIR 42), %lld rows; wall time\n",
                computers, computers, static_cast<long long>(inventoryRows(working)));
    std::printf("  launch of vandadmin to its main window shown, a first start (best of %d)  %8.3f s  (CPU of all its "
                "threads %.3f s)\n",
                kRuns, startup.wall, startup.processCpu);
    std::printf("    the tree of the imported computers (OpenQelDatabase, best of %d)  %8.3f s  (%s)\n", kRuns,
                tree.wall, tree.cpuText().constData());
    std::printf("    C-API bare insert of the same rows, one transaction, each in a process of its own (best of %d)  "
                "%8.3f s  (%s)\n",
                kRuns, bare.wall, bare.cpuText().constData());
    std::printf("      beside it: the same repeated in one process, its memory used before (best of %d)  %8.3f s\n",
                kRuns, warmBare.wall);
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
    if (const int code = serveChildStep(argc, argv); code >= 0)
        return code;
    QApplication app(argc, argv);
    for (int computers : computerCounts(app.arguments().mid(1), {2000, 10000})) {
        if (!measure(computers))
            return 1;
    }
    return 0;
}
