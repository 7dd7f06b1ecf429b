// The "Installed Software" report at 1,000 and 10,000 generated computers: time to the first page
// shown, time to the whole PDF and the memory the report holds, against the bare query of the same
// rows in the same run. Prints figures; never fails on time.
#include "Database.h"
#include "InventorySchema.h"
#include "PieChart.h"
#include "ReportCatalogue.h"
#include "ReportLayout.h"
#include "ReportObject.h"
#include "ReportPreview.h"
#include "ReportPrinting.h"
#include "ReportRows.h"
#include "Ui.h"
#include "frmAllReports.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <malloc.h>
#include <memory>
#include <sys/resource.h>

namespace {

const char* const kPrograms[] = {"Adobe Acrobat Reader",
                                 "Mozilla Firefox",
                                 "7-Zip",
                                 "Notepad++",
                                 "VLC media player",
                                 "Microsoft Office Professional",
                                 "Java Runtime",
                                 "Python",
                                 "Git",
                                 "PuTTY",
                                 "WinSCP",
                                 "LibreOffice",
                                 "GIMP",
                                 "Inkscape",
                                 "Thunderbird",
                                 "Paint.NET"};
constexpr int kProgramsPerComputer = 25;
constexpr int kRuns = 3;

void fill(Database& db, int computers)
{
    db.execute("BEGIN");
    Statement insert(db, "INSERT INTO UninstallData VALUES (?, ?, ?, ?)");
    for (int c = 0; c < computers; ++c) {
        const QString name = QStringLiteral("PC%1").arg(c, 5, 10, QChar('0'));
        for (int p = 0; p < kProgramsPerComputer; ++p) {
            const int k = (c * 7 + p * 3) % 64;
            insert.run(
                {name, 1,
                 QStringLiteral("%1 %2.%3").arg(QString::fromLatin1(kPrograms[k % 16])).arg(k / 16 + 1).arg(p % 3),
                 QStringLiteral("C:\\Program Files\\App%1\\uninst.exe /x").arg(p)});
        }
    }
    db.execute("COMMIT");
}

size_t heapInUse()
{
    return mallinfo2().uordblks;
}

long peakRssKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void run(int computers, bool wholePdf)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("bench.mdb");
    InventorySchema::createDatabase(path);
    Database db;
    db.open(path);
    fill(db, computers);
    const auto& entry = ReportCatalogue::entry(ReportCatalogue::Uninstall);
    const QString sql = ReportCatalogue::query(entry, 1);

    // Each timing is the best of three runs, wall clock and CPU time, so the load of a shared machine
    // counts as little as it can.
    struct Time
    {
        double wallMs = 1e300, cpuMs = 1e300;
    };
    const auto measure = [](Time& best, const auto& work) {
        QElapsedTimer timer;
        timer.start();
        const std::clock_t cpu = std::clock();
        work();
        best.wallMs = std::min(best.wallMs, timer.nsecsElapsed() / 1e6);
        best.cpuMs = std::min(best.cpuMs, double(std::clock() - cpu) * 1000.0 / CLOCKS_PER_SEC);
    };

    // The bare query: every row stepped and every column read as text.
    Time bare, rowsTime, indexTime, firstPage;
    qint64 rows = 0, textBytes = 0;
    for (int run = 0; run < kRuns; ++run) {
        rows = textBytes = 0;
        measure(bare, [&] {
            Statement statement(db, sql);
            while (statement.step()) {
                ++rows;
                for (int i = 0; i < statement.columnCount(); ++i) {
                    const QByteArrayView text = statement.textUtf8(i);
                    textBytes += text.isNull() ? statement.value(i).toString().toUtf8().size() : text.size();
                }
            }
        });
    }

    // The parts of the first page: the rows into the report, then the page index.
    for (int run = 0; run < kRuns; ++run) {
        ReportObject report(entry.definition);
        measure(rowsTime, [&] { report.setData(ReportRows::fromQuery(db, sql)); });
        measure(indexTime, [&] {
            ReportLayout layout(report, ReportLayout::defaultPageLayout(report.definition()),
                                QDateTime::currentDateTime());
        });
    }

    // The report window from show to its first page painted; the memory it holds then.
    ReportPrinting printing;
    double heldMb = 0;
    int pages = 0;
    std::unique_ptr<frmAllReports> window;
    for (int run = 0; run < kRuns; ++run) {
        window.reset();
        const size_t heapBefore = heapInUse();
        measure(firstPage, [&] {
            window = std::make_unique<frmAllReports>(db, printing);
            window->Report = std::make_shared<ReportObject>(entry.definition);
            window->QueryString = sql;
            window->DisplayGroupTree = entry.displayGroupTree;
            window->resize(1200, 900);
            window->show();
            window->Form_Activate();
            window->viewer()->grab();
        });
        heldMb = (double(heapInUse()) - double(heapBefore)) / 1e6;
        pages = window->viewer()->pageCount();
    }

    double pdfMs = 0;
    qint64 pdfBytes = 0;
    if (wholePdf) {
        QElapsedTimer timer;
        timer.start();
        ReportPrinting::savePdf(*window->Report, dir.filePath("report.pdf"), QDateTime::currentDateTime());
        pdfMs = timer.nsecsElapsed() / 1e6;
        pdfBytes = QFileInfo(dir.filePath("report.pdf")).size();
    }
    window.reset();
    const double textMb = textBytes / 1e6;
    std::printf("%6d computers %7lld rows %5d pages | bare query %7.1f ms (CPU %7.1f) | rows into the report %7.1f ms, "
                "page index %6.1f ms | first page shown %7.1f ms (CPU %7.1f; %.2fx the query) | whole PDF %8.1f ms "
                "(%.1f MB) | held %.1f MB for %.1f MB of text (%.2fx) | peak RSS %.0f MB\n",
                computers, rows, pages, bare.wallMs, bare.cpuMs, rowsTime.wallMs, indexTime.wallMs, firstPage.wallMs,
                firstPage.cpuMs, firstPage.wallMs / bare.wallMs, pdfMs, pdfBytes / 1e6, heldMb, textMb, heldMb / textMb,
                peakRssKb() / 1024.0);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    installPieChart();
    const bool smoke = app.arguments().contains("--smoke");
    const bool noPdf = app.arguments().contains("--no-pdf");
    QList<int> sizes;
    for (const QString& argument : app.arguments().mid(1))
        if (argument.toInt() > 0)
            sizes << argument.toInt();
    if (sizes.isEmpty())
        sizes = smoke ? QList<int>{20} : QList<int>{1000, 10000};
    std::printf("Installed Software report, %d programs per computer; times are the best of %d runs\n",
                kProgramsPerComputer, kRuns);
    for (int computers : sizes)
        run(computers, !noPdf);
    Ui::install(nullptr);
    return 0;
}
