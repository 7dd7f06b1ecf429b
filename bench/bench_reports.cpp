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
#include <cstdio>
#include <ctime>
#include <malloc.h>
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

// A Ui that answers nothing: the benchmark shows no boxes.
class SilentUi : public Ui
{
public:
    int msgBox(const QString& text, int, const QString&) override
    {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
        return Ok;
    }
    void beep() override {}
    QString inputBox(const QString&, const QString&, const QString&) override { return {}; }
    QString openFile(const FileRequest&) override { return {}; }
    QString saveFile(const FileRequest&) override { return {}; }
    QString chooseFolder(const QString&, QWidget*, const QString&) override { return {}; }
    bool choosePrinter(QPrinter&, PrintChoice&, QWidget*) override { return false; }
    int showModal(QDialog&, QWidget*) override { return 0; }
    bool openUrl(const QUrl&) override { return false; }
    void setBusy(bool) override {}
};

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

    // The bare query: every row stepped and every column read as text.
    QElapsedTimer timer;
    timer.start();
    std::clock_t cpu = std::clock();
    qint64 rows = 0, textBytes = 0;
    {
        Statement statement(db, sql);
        while (statement.step()) {
            ++rows;
            for (int i = 0; i < statement.columnCount(); ++i) {
                const QByteArrayView text = statement.textUtf8(i);
                textBytes += text.isNull() ? statement.value(i).toString().toUtf8().size() : text.size();
            }
        }
    }
    const double bareMs = timer.nsecsElapsed() / 1e6;
    const double bareCpuMs = double(std::clock() - cpu) * 1000.0 / CLOCKS_PER_SEC;

    // The parts of it: the rows into the report, then the page index.
    timer.restart();
    double rowsMs = 0, layoutMs = 0;
    {
        ReportObject report(entry.definition);
        report.setData(ReportRows::fromQuery(db, sql));
        rowsMs = timer.nsecsElapsed() / 1e6;
        timer.restart();
        ReportLayout layout(report, ReportLayout::defaultPageLayout(report.definition()), QDateTime::currentDateTime());
        layoutMs = timer.nsecsElapsed() / 1e6;
    }

    // The report window from show to its first page painted.
    ReportPrinting printing;
    const size_t heapBefore = heapInUse();
    timer.restart();
    cpu = std::clock();
    auto* window = new frmAllReports(db, printing);
    window->Report = std::make_shared<ReportObject>(entry.definition);
    window->QueryString = sql;
    window->DisplayGroupTree = entry.displayGroupTree;
    window->resize(1200, 900);
    window->show();
    window->Form_Activate();
    window->viewer()->grab();
    const double firstPageMs = timer.nsecsElapsed() / 1e6;
    const double firstPageCpuMs = double(std::clock() - cpu) * 1000.0 / CLOCKS_PER_SEC;
    const double heldMb = (double(heapInUse()) - double(heapBefore)) / 1e6;
    const int pages = window->viewer()->pageCount();
    const ReportObject& report = *window->Report;

    double pdfMs = 0;
    qint64 pdfBytes = 0;
    if (wholePdf) {
        timer.restart();
        ReportPrinting::savePdf(report, dir.filePath("report.pdf"), QDateTime::currentDateTime());
        pdfMs = timer.nsecsElapsed() / 1e6;
        pdfBytes = QFileInfo(dir.filePath("report.pdf")).size();
    }
    std::printf("%6d computers: rows into the report %.1f ms, page index %.1f ms; CPU time: bare query %.1f ms, "
                "first page %.1f ms\n",
                computers, rowsMs, layoutMs, bareCpuMs, firstPageCpuMs);
    std::printf("%6d computers  %8lld rows  %6d pages | bare query %8.1f ms | first page %8.1f ms (%.2fx query) | "
                "whole PDF %9.1f ms (%.1f MB) | held %.1f MB for %.1f MB of text (%.2fx) | peak RSS %.0f MB\n",
                computers, rows, pages, bareMs, firstPageMs, firstPageMs / bareMs, pdfMs, pdfBytes / 1e6, heldMb,
                textBytes / 1e6, heldMb / (textBytes / 1e6), peakRssKb() / 1024.0);
    std::fflush(stdout);
    delete window;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    SilentUi ui;
    Ui::install(&ui);
    installPieChart();
    const bool smoke = app.arguments().contains("--smoke");
    const bool noPdf = app.arguments().contains("--no-pdf");
    QList<int> sizes;
    for (const QString& argument : app.arguments().mid(1))
        if (argument.toInt() > 0)
            sizes << argument.toInt();
    if (sizes.isEmpty())
        sizes = smoke ? QList<int>{20} : QList<int>{1000, 10000};
    std::printf("Installed Software report, %d programs per computer; best of one run each\n", kProgramsPerComputer);
    for (int computers : sizes)
        run(computers, !noPdf);
    Ui::install(nullptr);
    return 0;
}
