// The "Installed Software" report of generated computers, imported as every other benchmark imports
// them (bench/InfoFileGenerator, seed 42: 101 programs each in the current configuration, 1.01M rows
// at 10,000 computers): the time from opening the report window over the console's shown main window
// to its first page painted, beside the same rows fetched by a bare query and the bare sorted query on
// the same database in the same run; the whole PDF per row, against its time at the smallest size; the
// memory the open report holds.
// Times are wall clock with the CPU time of this thread and of the whole process (every thread).
// Prints figures; never fails on time.
// bench_reports [--smoke] [--no-pdf] [N ...]   (default: 1,000 and 10,000 computers)
#include "BenchSupport.h"
#include "CustomReport.h"
#include "Database.h"
#include "InfoFileGenerator.h"
#include "InventorySchema.h"
#include "PieChart.h"
#include "RegularFile.h"
#include "ReportCatalogue.h"
#include "ReportLayout.h"
#include "ReportObject.h"
#include "ReportPreview.h"
#include "ReportPrinting.h"
#include "ReportRows.h"
#include "cQelImport.h"
#include "frmAllReports.h"
#include "frmMain.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <optional>
#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

double clockNow(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return double(now.tv_sec) + now.tv_nsec / 1e9;
}

// Wall time, this thread's CPU time and the process's (every thread's), the best of the runs measured.
struct Time
{
    double wall = 1e300, cpu = 1e300, allCpu = 1e300;
    double firstWall = 0;

    template <class Work> void measure(const Work& work)
    {
        QElapsedTimer timer;
        timer.start();
        const double threadStart = clockNow(CLOCK_THREAD_CPUTIME_ID), processStart = clockNow(CLOCK_PROCESS_CPUTIME_ID);
        work();
        const double elapsed = timer.nsecsElapsed() / 1e9;
        if (wall == 1e300)
            firstWall = elapsed;
        wall = std::min(wall, elapsed);
        cpu = std::min(cpu, clockNow(CLOCK_THREAD_CPUTIME_ID) - threadStart);
        allCpu = std::min(allCpu, clockNow(CLOCK_PROCESS_CPUTIME_ID) - processStart);
    }
    void print(const char* what) const
    {
        std::printf("%s %.3f s (CPU %.3f, every thread %.3f; first run %.3f s)", what, wall, cpu, allCpu, firstWall);
    }
};

// The process's resident memory in MB.
double residentMb()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    return statm.readAll().split(' ').value(1).toDouble() * double(sysconf(_SC_PAGESIZE)) / 1e6;
}

// A connection of its own through SQLite's C API, and a query on it: every row stepped, every column read
// as text. With SQLite's defaults (as the sqlite3 shell runs it: a small page cache, sorts through
// temporary files) or with the console's connection's settings (its page cache, sorts in memory).
class BareQuery
{
public:
    enum class Settings { Defaults, Console };
    BareQuery(const QString& path, Settings settings)
    {
        sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READONLY, nullptr);
        if (settings == Settings::Console)
            sqlite3_exec(m_db, "PRAGMA cache_size = -65536; PRAGMA temp_store = MEMORY", nullptr, nullptr, nullptr);
    }
    ~BareQuery() { sqlite3_close(m_db); }

    qint64 rows(const QString& sql)
    {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &statement, nullptr);
        qint64 rows = 0;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            ++rows;
            for (int i = 0; i < sqlite3_column_count(statement); ++i) {
                sqlite3_column_text(statement, i);
                sqlite3_column_bytes(statement, i);
            }
        }
        sqlite3_finalize(statement);
        return rows;
    }

private:
    sqlite3* m_db = nullptr;
};

// Notes when the report window's pages are first painted with a page on them: seconds since `clicked` started.
class FirstPagePainted : public QObject
{
public:
    FirstPagePainted(frmAllReports& window, const QElapsedTimer& clicked) : m_window(window), m_clicked(clicked)
    {
        window.viewer()
            ->findChild<QAbstractScrollArea*>(QStringLiteral("pageView"))
            ->viewport()
            ->installEventFilter(this);
    }
    bool painted() const { return m_painted; }
    double seconds() const { return m_seconds; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || m_painted || !m_window.viewer()->reportLayout())
            return false;
        // Painted here, so that what is measured ends when the page is on the screen.
        static_cast<QWidget*>(watched)->removeEventFilter(this);
        QCoreApplication::sendEvent(watched, event);
        m_seconds = m_clicked.nsecsElapsed() / 1e9;
        m_painted = true;
        return true;
    }

private:
    frmAllReports& m_window;
    const QElapsedTimer& m_clicked;
    bool m_painted = false;
    double m_seconds = 0;
};

// Rows of one page of the report: the anchor's LIMIT.
constexpr int kPageRows = 80;

// The sqlite3 command-line shell running a query, its output thrown away: the best wall time of `runs` and the
// shell's CPU time then; none without the shell (Debian package sqlite3).
std::optional<std::pair<double, double>> shellQuery(const QString& path, const QString& sql, int runs)
{
    std::optional<std::pair<double, double>> best;
    for (int i = 0; i < runs; ++i) {
        rusage before{}, after{};
        getrusage(RUSAGE_CHILDREN, &before);
        QElapsedTimer timer;
        timer.start();
        QProcess sqlite;
        sqlite.setStandardOutputFile(QProcess::nullDevice());
        sqlite.start(QStringLiteral("sqlite3"), {path, sql});
        if (!sqlite.waitForStarted(-1) || !sqlite.waitForFinished(-1) || sqlite.exitCode() != 0)
            return std::nullopt;
        const double wall = timer.nsecsElapsed() / 1e9;
        getrusage(RUSAGE_CHILDREN, &after);
        const auto seconds = [](const timeval& t) { return double(t.tv_sec) + t.tv_usec / 1e6; };
        const double cpu =
            seconds(after.ru_utime) + seconds(after.ru_stime) - seconds(before.ru_utime) - seconds(before.ru_stime);
        if (!best || wall < best->first)
            best = std::make_pair(wall, cpu);
    }
    return best;
}

struct Run
{
    int computers = 0;
    qint64 rows = 0;
    double pdfSecondsPerRow = 0;
};

std::optional<Run> run(int computers, int runs, bool wholePdf, const std::optional<Run>& smallest, QWidget& mainWindow)
{
    QTemporaryDir dir;
    const QString inf = dir.filePath(QStringLiteral("INF"));
    const QString path = dir.filePath(QStringLiteral("bench.mdb"));
    if (!InfoFileGenerator(42).writeFolder(inf, computers))
        return std::nullopt;
    InventorySchema::createDatabase(path);
    Database db;
    db.open(path);
    bool cancel = false;
    if (!cQelImport(db, ImportTimeFrame{0, 0}).ImportInfData(inf, QString(), cancel))
        return std::nullopt;

    const auto& entry = ReportCatalogue::entry(ReportCatalogue::Uninstall);
    const QString sql = ReportCatalogue::query(entry, 1);
    const QString sortedSql = sql + QStringLiteral(" ORDER BY [Program Name], COMPUTERNAME");

    Run result{computers, 0, 0};
    Time unsorted, sorted, sortedConsole, shown, allPages;
    std::vector<double> firstPage; // click to page 1 painted, each opening in turn
    BareQuery bare(path, BareQuery::Settings::Defaults), console(path, BareQuery::Settings::Console);
    ReportPrinting printing;
    double heldMb = 0, textMb = 0;
    int pages = 0;
    std::unique_ptr<frmAllReports> window;
    for (int i = 0; i < runs; ++i) {
        unsorted.measure([&] { result.rows = bare.rows(sql); });
        sorted.measure([&] { bare.rows(sortedSql); });
        sortedConsole.measure([&] { console.rows(sortedSql); });

        // The report window from its opening to its first page painted, to the whole report sorted and shown,
        // then to every page laid out.
        window.reset();
        const double residentBefore = residentMb();
        QElapsedTimer clicked;
        clicked.start();
        shown.measure([&] {
            window = std::make_unique<frmAllReports>(db, printing, &mainWindow);
            window->Report = std::make_shared<ReportObject>(entry.definition);
            window->QueryString = sql;
            window->QueryOrder = entry.order;
            window->DisplayGroupTree = entry.displayGroupTree;
            window->resize(1200, 900);
            FirstPagePainted watch(*window, clicked);
            window->show();
            while (!watch.painted())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            firstPage.push_back(watch.seconds());
        });
        allPages.measure([&] {
            while (window->viewer()->isCounting())
                QCoreApplication::processEvents();
        });
        heldMb = residentMb() - residentBefore;
        textMb = window->Report->rows().textBytes() / 1e6;
        pages = window->viewer()->pageCount();
    }
    if (window->Report->rows().rowCount() != result.rows) {
        std::fprintf(stderr, "bench_reports: the report holds %lld rows, the query %lld\n",
                     (long long)window->Report->rows().rowCount(), (long long)result.rows);
        return std::nullopt;
    }

    std::printf("%d computers, %lld rows, %d pages:\n", computers, (long long)result.rows, pages);
    std::printf("  anchors (SQLite's C API on a connection of its own, every row stepped and every column read as "
                "text):\n");
    unsorted.print("    the report's rows, unsorted:");
    std::printf("\n");
    sorted.print("    the bare sorted query, SQLite's defaults:");
    std::printf("\n");
    sortedConsole.print("    the same with the console's settings (sorts in memory):");
    std::printf("\n");
    // The anchor is the sort as fast as SQLite makes it on this data.
    if (sortedConsole.wall < sorted.wall)
        sorted = sortedConsole;
    // What a user waits for: the first opening in the process, against one page of the sorted rows in the shell.
    const auto onePage = shellQuery(path, sortedSql + QStringLiteral(" LIMIT %1").arg(kPageRows), runs);
    std::printf(
        "  first opening, over the shown main window, the window's opening to page 1 painted (query, rows read, "
        "page 1 from its first rows in order): %.3f s (later openings %.3f s at best)\n",
        firstPage.front(), *std::min_element(firstPage.begin(), firstPage.end()));
    if (onePage)
        std::printf("    anchor: the sqlite3 shell, the same query sorted with LIMIT %d (one page), %.3f s (its CPU "
                    "%.3f s); %.2fx; goal <= 2x\n",
                    kPageRows, onePage->first, onePage->second, firstPage.front() / onePage->first);
    else
        std::printf("    (no anchor: the sqlite3 shell is not installed)\n");
    shown.print("  the whole report sorted and laid out to page 1, from the opening:");
    std::printf("\n    = %.2fx the faster sorted query, %.2fx the unsorted rows; goal < 1 s and <= 0.7x the sorted "
                "query\n",
                shown.wall / sorted.wall, shown.wall / unsorted.wall);
    allPages.print("  then every page laid out, between events:");
    std::printf("\n");
    std::printf("  the console's resident memory grows by %.1f MB with the open report, for %.1f MB of values "
                "(%.2fx)\n",
                heldMb, textMb, heldMb / textMb);
    if (wholePdf) {
        Time pdf;
        for (int i = 0; i < runs; ++i)
            pdf.measure([&] {
                ReportPrinting::savePdf(*window->Report, dir.filePath(QStringLiteral("report.pdf")),
                                        QDateTime::currentDateTime());
            });
        result.pdfSecondsPerRow = pdf.wall / double(result.rows);
        pdf.print("  whole PDF (every page laid out for A4 and written):");
        std::printf(", %.2f us per row", result.pdfSecondsPerRow * 1e6);
        if (smallest && smallest->pdfSecondsPerRow > 0)
            std::printf(" = %.2fx the per-row time at %d computers (anchor); goal linear, about 1x\n",
                        result.pdfSecondsPerRow / smallest->pdfSecondsPerRow, smallest->computers);
        else
            std::printf(" (the anchor of the larger runs: the PDF is to grow linearly in the rows)\n");
    }
    std::fflush(stdout);
    return result;
}

// The process's peak resident memory in MB since the last resetPeak().
double peakMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1e3;
    return 0;
}

void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// A custom report "Sort: x" over the integers 1 .. `values`, stored in a shuffled order: its page 1 (the
// query read, the rows sorted and laid out to page 1) against the same query with ORDER BY in the sqlite3
// shell, and the peak memory of making it against the rows' own.
bool sortReport(int values)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sort.mdb"));
    // The query's temporary files go to the data folder.
    qputenv("VANDADMIN_DATA_DIR", dir.path().toUtf8());
    {
        Database db;
        InventorySchema::createDatabase(path);
        db.open(path);
        db.execute(QStringLiteral("CREATE TABLE Numbers (x INTEGER)"));
        db.execute(QStringLiteral("PRAGMA synchronous = OFF"));
        Transaction rows(db);
        Statement insert(db, QStringLiteral("INSERT INTO Numbers VALUES (?)"));
        // A fixed permutation: a multiplier prime to the count.
        const qint64 step = 2654435761 % values == 0 ? 1 : 2654435761 % values;
        for (qint64 i = 0; i < values; ++i) {
            insert.bindInteger(1, (i * step) % values + 1);
            insert.runBound();
        }
        rows.commit();
    }
    const QString sql = QStringLiteral("SELECT x FROM Numbers");
    const auto shell = shellQuery(path, sql + QStringLiteral(" ORDER BY x"), 3);
    if (!shell)
        return false;
    const auto definition = std::make_shared<const ReportDefinition>(
        CustomReport::parse(QStringLiteral("VANDREPORT 1\nSort: x\n"), QStringLiteral("Sort")));
    Time firstPage;
    double rowsMb = 0, peakAboveMb = 0;
    int pages = 0;
    for (int i = 0; i < 3; ++i) {
        const double before = residentMb();
        resetPeak();
        firstPage.measure([&] {
            ReportObject report(definition);
            report.setData(ReportRows::fromOutsideQuery(path, sql));
            rowsMb = residentMb() - before;
            ReportLayout layout(report, ReportLayout::defaultPageLayout(*definition), QDateTime::currentDateTime());
            layout.layOut(1);
            pages = layout.pageCount();
        });
        peakAboveMb = peakMb() - before;
    }
    std::printf("Custom report \"Sort: x\" over %d integers stored shuffled (%.1f MB of rows held), %d page:\n", values,
                rowsMb, pages);
    std::printf("  anchor: the sqlite3 shell, the same query with ORDER BY x: %.3f s, the shell's CPU %.3f s\n",
                shell->first, shell->second);
    firstPage.print("  page 1 (query read, rows sorted, laid out to page 1):");
    std::printf("\n    = %.2fx the sqlite3 shell (CPU time %.2fx); goal <= 2x\n", firstPage.wall / shell->first,
                firstPage.allCpu / shell->second);
    std::printf("  peak memory of making it %.1f MB (the rows' memory %.2fx + 64 MB); goal <= 2x + 64 MB = %.1f MB\n",
                peakAboveMb, (peakAboveMb - 64) / rowsMb, 2 * rowsMb + 64);
    std::fflush(stdout);
    return pages == 1;
}

} // namespace

int main(int argc, char** argv)
{
    // The files it generates are at rest once written: the imports take them at once.
    files::setSettleTime(0);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    installPieChart();
    const QStringList args = app.arguments().mid(1);
    const bool smoke = args.contains(QStringLiteral("--smoke"));
    const bool wholePdf = !args.contains(QStringLiteral("--no-pdf"));
    QList<int> sizes;
    for (const QString& argument : args)
        if (argument.toInt() > 0)
            sizes << argument.toInt();
    if (sizes.isEmpty())
        sizes = smoke ? QList<int>{20} : QList<int>{1000, 10000};
    const int runs = smoke ? 1 : 3;
    std::printf("Installed Software report of generated computers (seed 42, 101 programs each in the current "
                "configuration); times are the best of %d runs, wall clock\n",
                runs);
    if (!sortReport(smoke ? 20000 : 5000000)) {
        std::fprintf(stderr, "bench_reports: the sorted custom report failed\n");
        return 1;
    }
    // A user opens a report from the console's main window, shown and painted at start-up: the first
    // window of a process pays for what every window needs (style, fonts, icons), the report window
    // for what is its own. Its settings and data go to a folder of the benchmark's.
    QTemporaryDir consoleDir;
    qputenv("VANDADMIN_CONFIG_DIR", consoleDir.filePath(QStringLiteral("config")).toUtf8());
    qputenv("VANDADMIN_DATA_DIR", consoleDir.filePath(QStringLiteral("data")).toUtf8());
    frmMain console;
    console.resize(1024, 768);
    showExposed(console);
    console.repaint();
    std::optional<Run> smallest;
    for (int computers : sizes) {
        const std::optional<Run> result = run(computers, runs, wholePdf, smallest, console);
        if (!result) {
            std::fprintf(stderr, "bench_reports: run of %d computers failed\n", computers);
            return 1;
        }
        if (!smallest)
            smallest = result;
    }
    return 0;
}
