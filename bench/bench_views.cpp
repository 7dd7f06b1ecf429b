// The main window's tree and "Installed Software" list of generated computers, each figure beside its
// anchor and its goal: bench_views [--smoke] [N]
//   tree     the tree of all computers built from table Net, the first time in the process until painted;
//            goal under 0.2 s
//   fill     the first fill of the list with every computer's software in the shown window, from the
//            click's call to the list painted, against the same query in the sqlite3 command-line
//            shell (all rows, output to /dev/null); goal at most 1.5x
//   memory   the list's model, and the first fill's resident growth, against the UTF-8 text the list
//            shows; goals at most 1.5x and 2x
//   export   the list's CSV export to a new file (written aside, renamed) against a plain buffered write
//            of the same bytes to a new file; goal at most 2x. Over an existing file the export syncs
//            its new content first: that is measured against the plain write synced, with no goal.
//   copy and the click on "ALL" are shown without a goal.
#include "AppError.h"
#include "BenchSupport.h"
#include "Database.h"
#include "DbSession.h"
#include "InfoFileGenerator.h"
#include "InventorySchema.h"
#include "ListExport.h"
#include "ListView.h"
#include "ListViewTable.h"
#include "RegularFile.h"
#include "TreeNavigation.h"
#include "TreeView.h"
#include "ViewSpecs.h"
#include "cQelImport.h"
#include "frmMain.h"

#include <QApplication>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <unistd.h>

namespace {

// The best of `runs` runs of `work`.
template <typename Work> Seconds timeRuns(int runs, Work work)
{
    Seconds best;
    for (int run = 0; run < runs; ++run) {
        const Stopwatch watch;
        work();
        best.keepBest(watch);
    }
    return best;
}

// Counts the paints of a widget and of those inside it, as what they show reaches the screen.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget& root) : m_root(root) { qApp->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType() &&
            (watched == &m_root || m_root.isAncestorOf(static_cast<QWidget*>(watched))))
            ++paints;
        return false;
    }

private:
    QWidget& m_root;
};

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
    if (!window.session().CheckDatabase(path))
        return false;
    DatabaseConnection& db = window.session().connection();
    bool cancel = false;
    if (!cQelImport(db, ImportTimeFrame{0, 0}).ImportInfData(inf, QString(), cancel))
        return false;

    const ViewSpec& spec = *findViewSpec(QStringLiteral("UNI"), true);
    const QString sql = viewQuery(spec, 1);
    // The anchor needs the shell (Debian package sqlite3); without it the fill has no ratio.
    Seconds cli;
    for (int run = 0; run < runs; ++run) {
        QProcess shell;
        shell.setStandardOutputFile(QProcess::nullDevice());
        QElapsedTimer timer;
        timer.start();
        const double cpu = childrenCpuNow();
        shell.start(QStringLiteral("sqlite3"), {path, sql});
        if (!shell.waitForStarted(-1)) {
            cli = Seconds{};
            break;
        }
        if (!shell.waitForFinished(-1) || shell.exitStatus() != QProcess::NormalExit || shell.exitCode() != 0) {
            std::fprintf(stderr, "bench_views: the sqlite3 command-line shell failed on the query\n");
            return false;
        }
        const double shellCpu = childrenCpuNow() - cpu;
        cli.keepBest(timer.nsecsElapsed() / 1e9, shellCpu, shellCpu);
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

    // The first fill as a click on the node runs it, in the shown window, until the list has painted
    // its rows: what a user waits for, and what the list then holds in memory.
    ListView& list = *window.lvListView();
    window.resize(1024, 768);
    showExposed(window);
    // The first tree in this process, as a user waits for it after an import: built and painted.
    Seconds firstTree;
    {
        const PaintCounter treePainted(*window.tvTreeView());
        const Stopwatch watch;
        window.navigation().OpenQelDatabase();
        QDeadlineTimer deadline(60000);
        while (treePainted.paints == 0 && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        firstTree.keepBest(watch);
    }
    window.clearList();
    QCoreApplication::processEvents();
    const PaintCounter painted(list);
    const qint64 before = residentBytes();
    Seconds fill;
    {
        const Stopwatch watch;
        window.Get_All(QStringLiteral("UNI"), 1);
        const int paintsBefore = painted.paints;
        QDeadlineTimer deadline(60000);
        while (painted.paints == paintsBefore && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        fill.keepBest(watch);
    }
    const qint64 firstGrowth = residentBytes() - before;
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
    const Seconds exportTime = timeRuns(runs, [&] {
        QFile::remove(csvPath);
        exporter.exportCsv(csvPath);
    });
    const Seconds exportReplacing = timeRuns(runs, [&] { exporter.exportCsv(csvPath); });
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
    const Seconds text = timeRuns(runs, [&] {
        QFile discard(QStringLiteral("/dev/null"));
        if (discard.open(QIODevice::WriteOnly))
            exporter.writeCsv(discard);
    });
    const Seconds plain = timeRuns(runs, [&] { plainWrite(false); });
    const Seconds plainSynced = timeRuns(runs, [&] { plainWrite(true); });
    qint64 copyChars = 0;
    const Seconds copy = timeRuns(runs, [&] {
        const QString text = exporter.clipboardText();
        copyChars = text.size();
        QGuiApplication::clipboard()->setText(text);
        QGuiApplication::clipboard()->clear();
    });

    const Seconds users = timeRuns(runs, [&] {
        window.clearList();
        window.DisplayUsers();
    });
    const int computerRows = list.count();

    const Seconds tree = timeRuns(runs, [&] { window.navigation().OpenQelDatabase(); });
    const int nodes = window.tvTreeView()->count();

    const double mb = 1e6;
    std::printf("N=%d computers, best of %d runs but for the list's first fill\n", computers, runs);
    std::printf("  tree of %d nodes, the first in this process until painted: %.3f s (CPU %.3f s); goal under 0.2 s: "
                "%s; rebuilt, best of %d: %.3f s\n",
                nodes, firstTree.wall, firstTree.processCpu, firstTree.wall < 0.2 ? "met" : "MISSED", runs, tree.wall);
    if (cli.wall < 1e9)
        std::printf("  \"Installed Software\" list, %lld rows: first fill until painted %.3f s (%s); anchor: the "
                    "sqlite3 shell's query %.3f s (CPU %.3f s); %.2fx (CPU %.2fx); goal at most 1.5x: %s\n",
                    (long long)rows, fill.wall, fill.cpuText().constData(), cli.wall, cli.processCpu,
                    fill.wall / cli.wall, fill.processCpu / cli.processCpu, verdict(fill.wall / cli.wall, 1.5));
    else
        std::printf("  \"Installed Software\" list, %lld rows: first fill until painted %.3f s (%s); no anchor: "
                    "the sqlite3 shell is not installed\n",
                    (long long)rows, fill.wall, fill.cpuText().constData());
    std::printf("  memory: model %.1f MB against %.1f MB of text shown, %.2fx, goal at most 1.5x: %s; first fill's "
                "resident growth %.1f MB, %.2fx, goal at most 2x: %s\n",
                modelBytes / mb, shownBytes / mb, double(modelBytes) / shownBytes,
                verdict(double(modelBytes) / shownBytes, 1.5), firstGrowth / mb, double(firstGrowth) / shownBytes,
                verdict(double(firstGrowth) / shownBytes, 2.0));
    std::printf("  CSV export to a new file, %.1f MB: %.3f s (CPU %.3f s); anchor: a plain buffered write of the same "
                "bytes to a new file %.3f s (CPU %.3f s); %.2fx (CPU %.2fx), goal at most 2x: %s; the CSV text alone, "
                "written to /dev/null, takes %.3f s (%.2fx the plain write)\n",
                csv.size() / mb, exportTime.wall, exportTime.processCpu, plain.wall, plain.processCpu,
                exportTime.wall / plain.wall, exportTime.processCpu / plain.processCpu,
                verdict(exportTime.wall / plain.wall, 2.0), text.wall, text.wall / plain.wall);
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
    // The files it generates are at rest once written: the imports take them at once.
    files::setSettleTime(0);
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
