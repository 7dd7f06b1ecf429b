// The "Installed Software" report of generated computers, imported as every other benchmark imports
// them (bench/InfoFileGenerator, seed 42: 101 programs each in the current configuration, 1.01M rows
// at 10,000 computers), over a database made beforehand: its first opening in a process started for it
// that has done nothing else but show the console's main window, from the report window's opening to its
// first page painted, beside the same rows fetched by a bare query and the sqlite3 shell's sorted query of
// one page on the same database in the same run; the whole report sorted and shown, every page laid out,
// the peak memory of that process; the whole PDF per row, against its time at the smallest size. A custom
// report sorting 5,000,000 numbers: page 1 and the peak memory of making it, in a process of its own too.
// Times are wall clock with the CPU time of the measuring thread and of the whole process (every thread).
// Prints figures; never fails on time; a report that fails is reported, never waited for.
// bench_reports [--smoke] [--no-pdf] [--data DIR] [N ...]   (default: 1,000 and 10,000 computers)
//   --data DIR keeps each size's database in DIR (made there when missing, used as it is when there);
//   without it they go to a temporary folder.
// bench_reports --pdfs N DIR [--data DIR]: every fixed report of N generated computers as a PDF in DIR,
//   printed at one fixed time, to compare the reports of two versions.
// bench_reports --make N --data DIR: only makes the database of N computers in DIR.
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
#include "Ui.h"
#include "cQelImport.h"
#include "frmAllReports.h"
#include "frmMain.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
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

    template <class Work> void measure(const Work& work)
    {
        QElapsedTimer timer;
        timer.start();
        const double threadStart = clockNow(CLOCK_THREAD_CPUTIME_ID), processStart = clockNow(CLOCK_PROCESS_CPUTIME_ID);
        work();
        wall = std::min(wall, timer.nsecsElapsed() / 1e9);
        cpu = std::min(cpu, clockNow(CLOCK_THREAD_CPUTIME_ID) - threadStart);
        allCpu = std::min(allCpu, clockNow(CLOCK_PROCESS_CPUTIME_ID) - processStart);
    }
    void print(const char* what) const
    {
        std::printf("%s %.3f s (CPU %.3f, every thread %.3f)", what, wall, cpu, allCpu);
    }
};

double mb(qint64 bytes)
{
    return double(bytes) / 1e6;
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

// The sqlite3 command-line shell running a query, its output thrown away: its wall time and CPU time; none
// without the shell (Debian package sqlite3).
std::optional<std::pair<double, double>> shellQuery(const QString& path, const QString& sql)
{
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
    return std::make_pair(wall, seconds(after.ru_utime) + seconds(after.ru_stime) - seconds(before.ru_utime) -
                                    seconds(before.ru_stime));
}

// The figures a child process prints on its last line, "RESULT key=value ...".
using Figures = std::map<QString, double>;

// Runs this program again with `arguments` and reads its figures; none when it failed (its errors are
// passed on to this one's standard error).
std::optional<Figures> runChild(const QStringList& arguments)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    if (!child.waitForStarted(-1) || !child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit ||
        child.exitCode() != 0)
        return std::nullopt;
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        if (!line.startsWith("RESULT "))
            continue;
        Figures figures;
        for (const QByteArray& pair : line.mid(7).split(' ')) {
            const qsizetype equals = pair.indexOf('=');
            if (equals > 0)
                figures[QString::fromLatin1(pair.left(equals))] = pair.mid(equals + 1).toDouble();
        }
        return figures;
    }
    return std::nullopt;
}

void printResult(const Figures& figures)
{
    std::printf("RESULT");
    for (const auto& [key, value] : figures)
        std::printf(" %s=%.6f", qPrintable(key), value);
    std::printf("\n");
    std::fflush(stdout);
}

// The inventory of `computers` generated computers in `folder`, imported as the console imports them; made
// when missing (its information files go once imported).
QString inventory(const QString& folder, int computers)
{
    const QString path = QDir(folder).filePath(QStringLiteral("inventory-%1.mdb").arg(computers));
    if (QFileInfo::exists(path))
        return path;
    const QString inf = QDir(folder).filePath(QStringLiteral("inf-%1").arg(computers));
    const QString building = path + QStringLiteral(".building");
    QFile::remove(building);
    if (!InfoFileGenerator(42).writeFolder(inf, computers))
        return QString();
    InventorySchema::createDatabase(building);
    {
        Database db;
        db.open(building);
        bool cancel = false;
        if (!cQelImport(db, ImportTimeFrame{0, 0}).ImportInfData(inf, QString(), cancel))
            return QString();
    }
    QDir(inf).removeRecursively();
    return QFile::rename(building, path) ? path : QString();
}

// A "kB" line of /proc/self/status (RssAnon, RssFile ...), in MB.
double statusMb(const QByteArray& key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key + ':'))
            return line.mid(key.size() + 1).trimmed().split(' ').value(0).toDouble() / 1e3;
    return 0;
}

// The process's peak resident memory since the last resetPeak().
void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// Child: the Installed Software report opened once over the console's shown main window, as a person opens it
// after start-up; with `wholePdf` the whole PDF is written after it.
int openFirst(const QString& path, const QString& folder, bool wholePdf)
{
    // Its settings and the report's temporary files go to a folder of its own.
    QTemporaryDir consoleDir(QDir(folder).filePath(QStringLiteral("console-XXXXXX")));
    qputenv("VANDADMIN_CONFIG_DIR", consoleDir.filePath(QStringLiteral("config")).toUtf8());
    qputenv("VANDADMIN_DATA_DIR", consoleDir.filePath(QStringLiteral("data")).toUtf8());
    QDir().mkpath(consoleDir.filePath(QStringLiteral("data")));
    // A box the report shows is written out and answered, not waited on.
    HeadlessUi headless;
    Ui::install(&headless);
    // The first window of a process pays for what every window needs (style, fonts, icons), the report
    // window for what is its own.
    frmMain console;
    console.resize(1024, 768);
    showExposed(console);
    console.repaint();
    Database db;
    db.open(path);
    const auto& entry = ReportCatalogue::entry(ReportCatalogue::Uninstall);
    ReportPrinting printing;
    Figures figures;
    figures["base_mb"] = mb(peakResidentBytes());
    const qint64 residentBefore = residentBytes();

    QElapsedTimer clicked;
    clicked.start();
    const double cpuStart = clockNow(CLOCK_PROCESS_CPUTIME_ID);
    QPointer<frmAllReports> window = new frmAllReports(db, printing, &console);
    window->Report = std::make_shared<ReportObject>(entry.definition);
    window->QueryString = ReportCatalogue::query(entry, 1);
    window->QueryOrder = entry.order;
    window->DisplayGroupTree = entry.displayGroupTree;
    window->resize(1200, 900);
    FirstPagePainted watch(*window, clicked);
    window->show();
    // The window runs its query when shown; a failed report closes it.
    while (window && !watch.painted())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (!window || !window->Report || window->Report->rows().isEmpty()) {
        std::fprintf(stderr, "bench_reports: the report failed (its box is above)\n");
        return 1;
    }
    figures["page1_s"] = watch.seconds();
    // The wait ends once the whole rows are sorted and shown from page 1 (it ran within the events above).
    figures["whole_s"] = clicked.nsecsElapsed() / 1e9;
    figures["whole_cpu_s"] = clockNow(CLOCK_PROCESS_CPUTIME_ID) - cpuStart;
    while (window && window->viewer()->isCounting())
        QCoreApplication::processEvents();
    figures["all_pages_s"] = clicked.nsecsElapsed() / 1e9;
    figures["peak_mb"] = mb(peakResidentBytes());
    figures["held_mb"] = mb(residentBytes() - residentBefore);
    figures["anon_mb"] = statusMb("RssAnon");
    figures["file_mb"] = statusMb("RssFile");
    figures["values_mb"] = mb(window->Report->rows().textBytes());
    figures["rows"] = double(window->Report->rows().rowCount());
    figures["pages"] = window->viewer()->pageCount();
    if (wholePdf) {
        QElapsedTimer pdf;
        pdf.start();
        ReportPrinting::savePdf(*window->Report, consoleDir.filePath(QStringLiteral("report.pdf")),
                                QDateTime::currentDateTime());
        figures["pdf_s"] = pdf.nsecsElapsed() / 1e9;
    }
    delete window.data();
    printResult(figures);
    return 0;
}

struct Run
{
    int computers = 0;
    qint64 rows = 0;
    double page1 = 0, onePage = 0, unsorted = 0, peakMb = 0;
    double pdfSecondsPerRow = 0;
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// The first opening of the report at `computers`, each in a fresh process, alternating with the shell's
// sorted query of one page; the bare queries as anchors.
std::optional<Run> run(int computers, int runs, bool wholePdf, const std::optional<Run>& smallest,
                       const QString& folder)
{
    const QString path = inventory(folder, computers);
    if (path.isEmpty())
        return std::nullopt;
    const auto& entry = ReportCatalogue::entry(ReportCatalogue::Uninstall);
    const QString sql = ReportCatalogue::query(entry, 1);
    const QString sortedSql = sql + QStringLiteral(" ORDER BY [Program Name], COMPUTERNAME");
    const QString onePageSql = sortedSql + QStringLiteral(" LIMIT %1").arg(kPageRows);

    Run result{computers};
    Time unsorted, sorted;
    BareQuery bare(path, BareQuery::Settings::Defaults);
    for (int i = 0; i < runs; ++i) {
        unsorted.measure([&] { result.rows = bare.rows(sql); });
        sorted.measure([&] { bare.rows(sortedSql); });
    }
    std::vector<Figures> children;
    std::vector<double> shell, shellCpu;
    QStringList arguments{QStringLiteral("--open-first"), path, folder};
    if (wholePdf)
        arguments << QStringLiteral("--pdf");
    for (int i = 0; i < runs; ++i) {
        const auto onePage = shellQuery(path, onePageSql);
        if (onePage) {
            shell.push_back(onePage->first);
            shellCpu.push_back(onePage->second);
        }
        const std::optional<Figures> child = runChild(arguments);
        if (!child) {
            std::fprintf(stderr, "bench_reports: the report of %d computers failed\n", computers);
            return std::nullopt;
        }
        children.push_back(*child);
    }
    const auto each = [&](const char* key) {
        std::vector<double> values;
        for (const Figures& child : children)
            values.push_back(child.at(QString::fromLatin1(key)));
        return values;
    };
    const Figures& first = children.front();
    if (qint64(first.at("rows")) != result.rows) {
        std::fprintf(stderr, "bench_reports: the report holds %lld rows, the query %lld\n", (long long)first.at("rows"),
                     (long long)result.rows);
        return std::nullopt;
    }
    const std::vector<double> page1 = each("page1_s"), whole = each("whole_s"), peaks = each("peak_mb");
    result.page1 = median(page1);
    result.unsorted = unsorted.wall;
    result.peakMb = *std::max_element(peaks.begin(), peaks.end());

    std::printf("%d computers, %lld rows, %d pages, %.1f MB of values:\n", computers, (long long)result.rows,
                int(first.at("pages")), first.at("values_mb"));
    std::printf("  anchors (SQLite's C API on a connection of its own with SQLite's defaults, every row stepped and "
                "every column read as text, best of %d):\n",
                runs);
    unsorted.print("    the report's rows, unsorted:");
    std::printf("\n");
    sorted.print("    the bare sorted query:");
    std::printf("\n");
    std::printf("  first opening, each in a fresh process over the shown main window, the window's opening to page 1 "
                "painted: median %.3f s (least %.3f, most %.3f, %d processes)\n",
                result.page1, *std::min_element(page1.begin(), page1.end()),
                *std::max_element(page1.begin(), page1.end()), runs);
    if (!shell.empty()) {
        result.onePage = median(shell);
        std::printf("    anchor: the sqlite3 shell, the same query sorted with LIMIT %d (one page), median %.3f s "
                    "(its CPU %.3f s), alternating with them; %.2fx; goal <= 2x\n",
                    kPageRows, result.onePage, median(shellCpu), result.page1 / result.onePage);
    } else {
        std::printf("    (no anchor: the sqlite3 shell is not installed)\n");
    }
    std::printf("  the whole report sorted and shown, from the opening (first opening): median %.3f s (every "
                "thread's CPU %.3f s) = %.2fx the bare sorted query, %.2fx the unsorted rows\n",
                median(whole), median(each("whole_cpu_s")), median(whole) / sorted.wall, median(whole) / unsorted.wall);
    std::printf("  every page laid out, from the opening: median %.3f s\n", median(each("all_pages_s")));
    std::printf("  peak resident memory of the process: %.1f MB at most (%.1f MB before the report: the "
                "shown main window); the open report holds %.1f MB (the process then: %.1f MB its own, %.1f MB "
                "mapped from files)\n",
                result.peakMb, first.at("base_mb"), first.at("held_mb"), first.at("anon_mb"), first.at("file_mb"));
    if (wholePdf) {
        const double pdf = median(each("pdf_s"));
        result.pdfSecondsPerRow = pdf / double(result.rows);
        std::printf("  whole PDF after the opening, in the same process (every page laid out for A4 and written): "
                    "median %.3f s, %.2f us per row",
                    pdf, result.pdfSecondsPerRow * 1e6);
        if (smallest && smallest->pdfSecondsPerRow > 0)
            std::printf(" = %.2fx the per-row time at %d computers (anchor); goal linear, about 1x\n",
                        result.pdfSecondsPerRow / smallest->pdfSecondsPerRow, smallest->computers);
        else
            std::printf(" (the anchor of the larger runs: the PDF is to grow linearly in the rows)\n");
    }
    std::fflush(stdout);
    return result;
}

// How each figure grew from one size to the next, beside the rows and the anchors.
void printGrowth(const std::vector<Run>& results)
{
    if (results.size() < 2)
        return;
    std::printf("Growth from one size to the next (first opening's page 1 median; anchors):\n");
    for (size_t i = 1; i < results.size(); ++i) {
        const Run& a = results[i - 1];
        const Run& b = results[i];
        std::printf("  %d -> %d computers: rows %.2fx, page 1 %.2fx, the shell's sorted LIMIT %d %.2fx, the "
                    "unsorted rows %.2fx, peak memory %.1f -> %.1f MB\n",
                    a.computers, b.computers, double(b.rows) / double(a.rows), b.page1 / a.page1, kPageRows,
                    a.onePage > 0 ? b.onePage / a.onePage : 0.0, b.unsorted / a.unsorted, a.peakMb, b.peakMb);
    }
}

// The numbers 1 .. `values` in a table of their own, stored in a shuffled order.
bool makeNumbers(const QString& path, int values)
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
    return true;
}

const QString kNumbersQuery = QStringLiteral("SELECT x FROM Numbers");

// Child: the custom report "Sort: x" made once, to page 1: its time, the rows' memory and the peak.
int sortFirst(const QString& path, const QString& folder)
{
    QTemporaryDir dataDir(QDir(folder).filePath(QStringLiteral("sort-XXXXXX")));
    // The query's temporary files go to the data folder.
    qputenv("VANDADMIN_DATA_DIR", dataDir.path().toUtf8());
    const auto definition = std::make_shared<const ReportDefinition>(
        CustomReport::parse(QStringLiteral("VANDREPORT 1\nSort: x\n"), QStringLiteral("Sort")));
    Figures figures;
    const qint64 before = residentBytes();
    resetPeak();
    Time page1;
    page1.measure([&] {
        ReportObject report(definition);
        report.setData(ReportRows::fromOutsideQuery(path, kNumbersQuery));
        figures["rows_mb"] = mb(report.rows().heldBytes());
        ReportLayout layout(report, ReportLayout::defaultPageLayout(*definition), QDateTime::currentDateTime());
        layout.layOut(1);
        figures["pages"] = layout.pageCount();
    });
    figures["peak_above_mb"] = mb(peakResidentBytes() - before);
    figures["page1_s"] = page1.wall;
    figures["page1_cpu_s"] = page1.allCpu;
    printResult(figures);
    return 0;
}

// A custom report "Sort: x" over the integers 1 .. `values`, stored in a shuffled order: its page 1 (the
// query read, the rows sorted and laid out to page 1) against the same query with ORDER BY in the sqlite3
// shell, and the peak memory of making it against the rows' own, each in a fresh process.
bool sortReport(int values, int runs, const QString& folder)
{
    const QString path = QDir(folder).filePath(QStringLiteral("numbers-%1.mdb").arg(values));
    if (!QFileInfo::exists(path) && !makeNumbers(path, values))
        return false;
    std::vector<double> shell, page1, peaks;
    Figures last;
    for (int i = 0; i < runs; ++i) {
        const auto sorted = shellQuery(path, kNumbersQuery + QStringLiteral(" ORDER BY x"));
        if (!sorted)
            return false;
        shell.push_back(sorted->first);
        const std::optional<Figures> child = runChild({QStringLiteral("--sort-first"), path, folder});
        if (!child || child->at("pages") != 1)
            return false;
        page1.push_back(child->at("page1_s"));
        peaks.push_back(child->at("peak_above_mb"));
        last = *child;
    }
    const double rowsMb = last.at("rows_mb");
    std::printf(
        "Custom report \"Sort: x\" over %d integers stored shuffled (%.1f MB of rows: values, cells), each run in a "
        "fresh process:\n",
        values, rowsMb);
    std::printf("  anchor: the sqlite3 shell, the same query with ORDER BY x: median %.3f s\n", median(shell));
    std::printf("  page 1 (query read, rows sorted, laid out to page 1): median %.3f s = %.2fx the sqlite3 shell; "
                "goal <= 2x\n",
                median(page1), median(page1) / median(shell));
    std::printf("  peak memory of making it, above the process before it: %.1f MB at most (runs:",
                values > 0 ? *std::max_element(peaks.begin(), peaks.end()) : 0.0);
    for (double peak : peaks)
        std::printf(" %.1f", peak);
    std::printf("); goal <= 2x the rows + 64 MB = %.1f MB\n", 2 * rowsMb + 64);
    std::fflush(stdout);
    return true;
}

// Every fixed report of the inventory at `path` as a PDF in `target`, printed at one fixed time.
int savePdfs(const QString& path, const QString& target)
{
    QDir().mkpath(target);
    Database db;
    db.open(path);
    const QDateTime printed(QDate(2026, 1, 2), QTime(3, 4, 5));
    for (const ReportCatalogue::Entry& entry : ReportCatalogue::entries()) {
        ReportObject report(entry.definition);
        report.setData(ReportRows::fromQuery(db, ReportCatalogue::query(entry, 1), entry.order));
        const QString file = QDir(target).filePath(entry.menuItem + QStringLiteral(".pdf"));
        ReportPrinting::savePdf(report, file, printed);
        std::printf("%s: %lld rows\n", qPrintable(entry.menuItem), (long long)report.rows().rowCount());
    }
    return 0;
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
    QStringList args = app.arguments().mid(1);
    if (args.value(0) == u"--open-first")
        return openFirst(args.value(1), args.value(2), args.contains(QStringLiteral("--pdf")));
    if (args.value(0) == u"--sort-first")
        return sortFirst(args.value(1), args.value(2));

    std::optional<QTemporaryDir> temporary;
    QString folder;
    const qsizetype data = args.indexOf(QStringLiteral("--data"));
    if (data >= 0 && data + 1 < args.size()) {
        folder = QFileInfo(args[data + 1]).absoluteFilePath();
        QDir().mkpath(folder);
        args.remove(data, 2);
    } else {
        temporary.emplace();
        folder = temporary->path();
    }
    if (args.value(0) == u"--make")
        return inventory(folder, args.value(1).toInt()).isEmpty() ? 1 : 0;
    if (args.value(0) == u"--pdfs") {
        const QString path = inventory(folder, args.value(1).toInt());
        return path.isEmpty() ? 1 : savePdfs(path, args.value(2));
    }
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
                "configuration), over databases made beforehand in %s; load average at the start %s\n",
                qPrintable(folder), qPrintable(QString::fromLatin1([] {
                    QFile load(QStringLiteral("/proc/loadavg"));
                    return load.open(QIODevice::ReadOnly) ? load.readLine().trimmed() : QByteArray();
                }())));
    if (!sortReport(smoke ? 20000 : 5000000, runs, folder)) {
        std::fprintf(stderr, "bench_reports: the sorted custom report failed\n");
        return 1;
    }
    std::vector<Run> results;
    for (int computers : sizes) {
        const std::optional<Run> result = run(
            computers, runs, wholePdf, results.empty() ? std::nullopt : std::optional<Run>(results.front()), folder);
        if (!result) {
            std::fprintf(stderr, "bench_reports: run of %d computers failed\n", computers);
            return 1;
        }
        results.push_back(*result);
    }
    printGrowth(results);
    return 0;
}
