// The "Installed Software" report of generated computers, imported as every other benchmark imports
// them (bench/InfoFileGenerator, seed 42: 101 programs each in the current configuration, 1.01M rows
// at 10,000 computers): time to the first page shown and to the whole PDF, and the memory the report
// holds, each beside its anchor and its goal. Prints figures; never fails on time.
// bench_reports [--smoke] [--no-pdf] [N ...]   (default: 1,000 and 10,000 computers)
#include "Database.h"
#include "InfoFileGenerator.h"
#include "InventorySchema.h"
#include "PieChart.h"
#include "ReportCatalogue.h"
#include "ReportObject.h"
#include "ReportPreview.h"
#include "ReportPrinting.h"
#include "ReportRows.h"
#include "cQelImport.h"
#include "frmAllReports.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <malloc.h>
#include <memory>
#include <optional>
#include <sqlite3.h>
#include <sys/resource.h>

namespace {

// Wall time and this thread's CPU time, the best of the runs measured.
struct Time
{
    double wall = 1e300, cpu = 1e300;
};

double cpuNow()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + now.tv_nsec / 1e9;
}

template <class Work> void measure(Time& best, const Work& work)
{
    QElapsedTimer timer;
    timer.start();
    const double cpu = cpuNow();
    work();
    best.wall = std::min(best.wall, timer.nsecsElapsed() / 1e9);
    best.cpu = std::min(best.cpu, cpuNow() - cpu);
}

// Bytes allocated, large blocks (which malloc maps on their own) included.
size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

double peakRssMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// The report's query as the catalogue writes it, sorted by SQLite, through the C API on a connection
// of its own with SQLite's defaults: every row stepped, every column read as text. Returns the rows.
qint64 bareSortedQuery(const QString& path, const QString& sql)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &statement, nullptr);
    qint64 rows = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        ++rows;
        for (int i = 0; i < sqlite3_column_count(statement); ++i) {
            sqlite3_column_text(statement, i);
            sqlite3_column_bytes(statement, i);
        }
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return rows;
}

struct Run
{
    int computers = 0;
    qint64 rows = 0;
    double pdfSecondsPerRow = 0;
};

std::optional<Run> run(int computers, int runs, bool wholePdf, const std::optional<Run>& smallest)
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
    Time bare, firstPage;
    for (int i = 0; i < runs; ++i)
        measure(bare, [&] { result.rows = bareSortedQuery(path, sortedSql); });

    // The report window from show to its first page painted; the memory it holds then.
    ReportPrinting printing;
    double heldMb = 0, textMb = 0;
    int pages = 0;
    std::unique_ptr<frmAllReports> window;
    for (int i = 0; i < runs; ++i) {
        window.reset();
        const size_t heapBefore = heapInUse();
        measure(firstPage, [&] {
            window = std::make_unique<frmAllReports>(db, printing);
            window->Report = std::make_shared<ReportObject>(entry.definition);
            window->QueryString = sql;
            window->QueryOrder = entry.order;
            window->DisplayGroupTree = entry.displayGroupTree;
            window->resize(1200, 900);
            window->show();
            window->Form_Activate();
            window->viewer()->grab();
        });
        heldMb = (double(heapInUse()) - double(heapBefore)) / 1e6;
        textMb = window->Report->rows().textBytes() / 1e6;
        pages = window->viewer()->pageCount();
    }
    if (window->Report->rows().rowCount() != result.rows) {
        std::fprintf(stderr, "bench_reports: the report holds %lld rows, the query %lld\n",
                     (long long)window->Report->rows().rowCount(), (long long)result.rows);
        return std::nullopt;
    }

    std::printf("%d computers, %lld rows, %d pages:\n", computers, (long long)result.rows, pages);
    std::printf("  anchor: the bare sorted query (SQLite's C API on a connection of its own, every row stepped and "
                "every column read as text) %.3f s (CPU %.3f)\n",
                bare.wall, bare.cpu);
    std::printf("  first page shown (window shown to page 1 painted: query, rows read and sorted, page index, group "
                "tree) %.3f s (CPU %.3f) = %.2fx the anchor; goal < 1 s\n",
                firstPage.wall, firstPage.cpu, firstPage.wall / bare.wall);
    std::printf("  held by the report %.1f MB for %.1f MB of text (%.2fx); peak RSS %.0f MB\n", heldMb, textMb,
                heldMb / textMb, peakRssMb());
    if (wholePdf) {
        Time pdf;
        for (int i = 0; i < runs; ++i)
            measure(pdf, [&] {
                ReportPrinting::savePdf(*window->Report, dir.filePath(QStringLiteral("report.pdf")),
                                        QDateTime::currentDateTime());
            });
        result.pdfSecondsPerRow = pdf.wall / double(result.rows);
        std::printf("  whole PDF (every page laid out for A4 and written) %.2f s (CPU %.2f), %.2f us per row", pdf.wall,
                    pdf.cpu, result.pdfSecondsPerRow * 1e6);
        if (smallest && smallest->pdfSecondsPerRow > 0)
            std::printf(" = %.2fx the per-row time at %d computers (anchor); goal linear, about 1x\n",
                        result.pdfSecondsPerRow / smallest->pdfSecondsPerRow, smallest->computers);
        else
            std::printf(" (the anchor of the larger runs: the PDF is to grow linearly in the rows)\n");
    }
    std::fflush(stdout);
    return result;
}

} // namespace

int main(int argc, char** argv)
{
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
                "configuration); times are the best of %d runs, wall clock (CPU time of this thread)\n",
                runs);
    std::optional<Run> smallest;
    for (int computers : sizes) {
        const std::optional<Run> result = run(computers, runs, wholePdf, smallest);
        if (!result) {
            std::fprintf(stderr, "bench_reports: run of %d computers failed\n", computers);
            return 1;
        }
        if (!smallest)
            smallest = result;
    }
    return 0;
}
