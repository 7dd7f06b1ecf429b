// The main window's tree and "Installed Software" list of generated computers, each figure beside its
// anchor and its goal: bench_views [--smoke] [N]
//   tree     the tree of all computers built from table Net; goal under 0.2 s
//   fill     the list filled with every computer's software, against the same query in the sqlite3
//            command-line shell (all rows, output to /dev/null); goal at most 2x
//   memory   the list's model, and the first fill's resident growth, against the UTF-8 text the list
//            shows; goals at most 1.5x and 2x
//   export   the list's CSV export to a new file (written aside, renamed) against a plain buffered write
//            of the same bytes to a new file; goal at most 2x. Over an existing file the export syncs
//            its new content first: that is measured against the plain write synced, with no goal.
//   copy and the click on "ALL" are shown without a goal.
#include "AppError.h"
#include "Database.h"
#include "DbSession.h"
#include "InfoFileGenerator.h"
#include "InventorySchema.h"
#include "ListExport.h"
#include "ListView.h"
#include "ListViewTable.h"
#include "TreeNavigation.h"
#include "TreeView.h"
#include "ViewSpecs.h"
#include "cQelImport.h"
#include "frmMain.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <sys/resource.h>
#include <unistd.h>

namespace {

qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * sysconf(_SC_PAGESIZE) : 0;
}

double seconds(const timespec& time)
{
    return double(time.tv_sec) + time.tv_nsec / 1e9;
}

double seconds(const timeval& time)
{
    return double(time.tv_sec) + time.tv_usec / 1e6;
}

// This thread's CPU time, and that of the finished child processes: on a shared machine they leave
// out the waits that make wall times noisy.
double threadCpu()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return seconds(now);
}

double childrenCpu()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The best wall and CPU times of several runs.
struct Best
{
    double wall = 1e9;
    double cpu = 1e9;
    void keep(double wallTime, double cpuTime)
    {
        wall = std::min(wall, wallTime);
        cpu = std::min(cpu, cpuTime);
    }
};

template <typename Work> Best timeRuns(int runs, Work work)
{
    Best best;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        const double cpu = threadCpu();
        work();
        best.keep(timer.nsecsElapsed() / 1e9, threadCpu() - cpu);
    }
    return best;
}

const char* verdict(double ratio, double goal)
{
    return ratio <= goal ? "met" : "MISSED";
}

bool measure(int computers, int runs)
{
    QTemporaryDir dir;
    // The window reads and writes its settings and data here, not in the user's folders.
    qputenv("VANDADMIN_CONFIG_DIR", dir.filePath(QStringLiteral("config")).toUtf8());
    qputenv("VANDADMIN_DATA_DIR", dir.filePath(QStringLiteral("data")).toUtf8());
    const QString inf = dir.filePath(QStringLiteral("INF"));
    if (!InfoFileGenerator(42).writeFolder(inf, computers))
        return false;
    const QString path = dir.filePath(QStringLiteral("bench.mdb"));
    InventorySchema::createDatabase(path);

    // As at start-up, the window's own connection imports the folder.
    frmMain window;
    Database& db = window.session().connection();
    db.open(path);
    bool cancel = false;
    if (!cQelImport(db, ImportTimeFrame{0, 0}).ImportInfData(inf, QString(), cancel))
        return false;

    const ViewSpec& spec = *findViewSpec(QStringLiteral("UNI"), true);
    const QString sql = viewQuery(spec, 1);
    // The anchor needs the shell (Debian package sqlite3); without it the fill has no ratio.
    Best cli;
    for (int run = 0; run < runs; ++run) {
        QProcess shell;
        shell.setStandardOutputFile(QProcess::nullDevice());
        QElapsedTimer timer;
        timer.start();
        const double cpu = childrenCpu();
        shell.start(QStringLiteral("sqlite3"), {path, sql});
        if (!shell.waitForStarted(-1)) {
            cli = Best{};
            break;
        }
        if (!shell.waitForFinished(-1) || shell.exitStatus() != QProcess::NormalExit || shell.exitCode() != 0) {
            std::fprintf(stderr, "bench_views: the sqlite3 command-line shell failed on the query\n");
            return false;
        }
        cli.keep(timer.nsecsElapsed() / 1e9, childrenCpu() - cpu);
    }

    // What the list shows: the name, the program and its uninstall string as UTF-8, "n/a" for Null.
    qint64 shownBytes = 0, rows = 0;
    {
        Statement query(db, QStringLiteral("SELECT count(*), sum(length(CAST(ifnull(COMPUTERNAME, 'n/a') AS BLOB)) + "
                                           "length(CAST(ifnull([Program Name], 'n/a') AS BLOB)) + "
                                           "length(CAST(ifnull([Uninstall String], 'n/a') AS BLOB))) "
                                           "FROM UninstallData WHERE ConfID=1"));
        if (query.step()) {
            rows = query.value(0).toLongLong();
            shownBytes = query.value(1).toLongLong();
        }
    }

    // Fills as a click on the node runs them, on an emptied list; the first one's resident growth.
    ListView& list = *window.lvListView();
    qint64 firstGrowth = 0;
    Best fill;
    for (int run = 0; run < runs; ++run) {
        window.clearList();
        const qint64 before = residentBytes();
        QElapsedTimer timer;
        timer.start();
        const double cpu = threadCpu();
        window.Get_All(QStringLiteral("UNI"), 1);
        fill.keep(timer.nsecsElapsed() / 1e9, threadCpu() - cpu);
        if (run == 0)
            firstGrowth = residentBytes() - before;
    }
    if (list.count() != rows) {
        std::fprintf(stderr, "bench_views: the list holds %d rows, the query %lld\n", list.count(), (long long)rows);
        return false;
    }
    const qint64 modelBytes = list.model()->memoryUsed();

    // Export and copy of that list, as the commands run them.
    const ListViewTable table(list);
    const ListExport exporter(table, {});
    const QString csvPath = dir.filePath(QStringLiteral("list.csv"));
    // A new file, as most exports are; replacing a file adds a sync to disk, measured apart.
    const Best exportTime = timeRuns(runs, [&] {
        QFile::remove(csvPath);
        exporter.exportCsv(csvPath);
    });
    const Best exportReplacing = timeRuns(runs, [&] { exporter.exportCsv(csvPath); });
    QByteArray csv;
    {
        QFile file(csvPath);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        csv = file.readAll();
    }
    const QByteArray plainPath = dir.filePath(QStringLiteral("plain.csv")).toLocal8Bit();
    const auto plainWrite = [&](bool sync) {
        if (!sync)
            std::remove(plainPath.constData());
        FILE* out = std::fopen(plainPath.constData(), "wb");
        if (!out)
            return;
        std::fwrite(csv.constData(), 1, size_t(csv.size()), out);
        std::fflush(out);
        if (sync)
            fdatasync(fileno(out));
        std::fclose(out);
    };
    const Best text = timeRuns(runs, [&] {
        QFile discard(QStringLiteral("/dev/null"));
        if (discard.open(QIODevice::WriteOnly))
            exporter.writeCsv(discard);
    });
    const Best plain = timeRuns(runs, [&] { plainWrite(false); });
    const Best plainSynced = timeRuns(runs, [&] { plainWrite(true); });
    qint64 copyChars = 0;
    const Best copy = timeRuns(runs, [&] {
        const QString text = exporter.clipboardText();
        copyChars = text.size();
        QGuiApplication::clipboard()->setText(text);
        QGuiApplication::clipboard()->clear();
    });

    const Best users = timeRuns(runs, [&] {
        window.clearList();
        window.DisplayUsers();
    });
    const int computerRows = list.count();

    const Best tree = timeRuns(runs, [&] { window.navigation().OpenQelDatabase(); });
    const int nodes = window.tvTreeView()->count();

    const double mb = 1e6;
    std::printf("N=%d computers, best of %d runs\n", computers, runs);
    std::printf("  tree of %d nodes: %.3f s (CPU %.3f s); goal under 0.2 s: %s\n", nodes, tree.wall, tree.cpu,
                tree.wall < 0.2 ? "met" : "MISSED");
    if (cli.wall < 1e9)
        std::printf("  \"Installed Software\" list, %lld rows: fill %.3f s (CPU %.3f s); anchor: the sqlite3 shell's "
                    "query %.3f s (CPU %.3f s); %.2fx (CPU %.2fx); goal at most 2x: %s\n",
                    (long long)rows, fill.wall, fill.cpu, cli.wall, cli.cpu, fill.wall / cli.wall, fill.cpu / cli.cpu,
                    verdict(fill.wall / cli.wall, 2.0));
    else
        std::printf("  \"Installed Software\" list, %lld rows: fill %.3f s (CPU %.3f s); no anchor: the sqlite3 "
                    "shell is not installed\n",
                    (long long)rows, fill.wall, fill.cpu);
    std::printf("  memory: model %.1f MB against %.1f MB of text shown, %.2fx, goal at most 1.5x: %s; first fill's "
                "resident growth %.1f MB, %.2fx, goal at most 2x: %s\n",
                modelBytes / mb, shownBytes / mb, double(modelBytes) / shownBytes,
                verdict(double(modelBytes) / shownBytes, 1.5), firstGrowth / mb, double(firstGrowth) / shownBytes,
                verdict(double(firstGrowth) / shownBytes, 2.0));
    std::printf("  CSV export to a new file, %.1f MB: %.3f s (CPU %.3f s); anchor: a plain buffered write of the same "
                "bytes to a new file %.3f s (CPU %.3f s); %.2fx (CPU %.2fx), goal at most 2x: %s; the CSV text alone, "
                "written to /dev/null, takes %.3f s (%.2fx the plain write)\n",
                csv.size() / mb, exportTime.wall, exportTime.cpu, plain.wall, plain.cpu, exportTime.wall / plain.wall,
                exportTime.cpu / plain.cpu, verdict(exportTime.wall / plain.wall, 2.0), text.wall,
                text.wall / plain.wall);
    std::printf("  CSV export over an existing file, whose new content is synced to disk before it replaces the old: "
                "%.3f s; anchor: the plain write synced %.3f s; %.2fx; no goal of its own\n",
                exportReplacing.wall, plainSynced.wall, exportReplacing.wall / plainSynced.wall);
    std::printf("  copy, %.1f M characters: %.3f s, %.2fx the plain write of the CSV bytes; no goal\n", copyChars / mb,
                copy.wall, copy.wall / plain.wall);
    std::printf("  click on \"ALL\", %d computers with their marker files looked up: %.3f s; no goal\n", computerRows,
                users.wall);
    std::fflush(stdout);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    int computers = 10000;
    int runs = 3;
    if (args.contains(QStringLiteral("--smoke"))) {
        computers = 20;
        runs = 1;
    } else if (!args.isEmpty()) {
        computers = args.first().toInt();
    }
    bool measured = false;
    try {
        measured = measure(computers, runs);
    } catch (const AppError& error) {
        std::fprintf(stderr, "bench_views: %s\n", qPrintable(error.description()));
    }
    if (!measured) {
        std::fprintf(stderr, "bench_views: run of %d computers failed\n", computers);
        return 1;
    }
    return 0;
}
