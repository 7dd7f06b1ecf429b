// The full export of all generated computers (CSV and text, as "Full Export" and "Export To Text"
// write them) against a bare query that writes the same rows as CSV, in the same run, each figure
// beside its anchor and goal: bench_fullexport [--smoke] [N]
#include "ComputerTarget.h"
#include "Database.h"
#include "FullExport.h"
#include "InfoFileGenerator.h"
#include "InventorySchema.h"
#include "RegularFile.h"
#include "cQelImport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <tuple>

namespace {

// Each query selects one section's rows that carry a computer name. Every section except Net and
// Personal is limited to ConfID=1, and the three device tables are joined to DeviceData, so they
// keep only rows whose device row passes that same filter.
const char* const sectionQueries[] = {
    "SELECT * FROM Net WHERE COMPUTERNAME <> ''",
    "SELECT * FROM Personal WHERE COMPUTERNAME <> ''",
    "SELECT * FROM PC WHERE COMPUTERNAME <> '' AND ConfID=1",
    "SELECT * FROM DeviceData WHERE COMPUTERNAME <> '' AND ConfID=1",
    "SELECT DeviceDisplay.* FROM DeviceData INNER JOIN DeviceDisplay ON DeviceData.[Device Auto ID] = "
    "DeviceDisplay.[Device Auto ID] WHERE DeviceData.COMPUTERNAME <> '' AND DeviceData.ConfID=1",
    "SELECT DeviceMotherBoard.* FROM DeviceData INNER JOIN DeviceMotherBoard ON DeviceData.[Device Auto ID] = "
    "DeviceMotherBoard.[Device Auto ID] WHERE DeviceData.COMPUTERNAME <> '' AND DeviceData.ConfID=1",
    "SELECT DeviceNetwork.* FROM DeviceData INNER JOIN DeviceNetwork ON DeviceData.[Device Auto ID] = "
    "DeviceNetwork.[Device Auto ID] WHERE DeviceData.COMPUTERNAME <> '' AND DeviceData.ConfID=1",
    "SELECT * FROM Drives WHERE COMPUTERNAME <> '' AND ConfID=1",
    "SELECT * FROM DrivesData WHERE COMPUTERNAME <> '' AND ConfID=1",
    "SELECT * FROM Input WHERE COMPUTERNAME <> '' AND ConfID=1",
    "SELECT * FROM MSOffice WHERE COMPUTERNAME <> '' AND ConfID=1",
    "SELECT * FROM ODBCData WHERE COMPUTERNAME <> '' AND ConfID=1",
    "SELECT * FROM OS WHERE COMPUTERNAME <> '' AND ConfID=1",
    "SELECT * FROM PrinterData WHERE COMPUTERNAME <> '' AND ConfID=1",
    "SELECT * FROM UninstallData WHERE COMPUTERNAME <> '' AND ConfID=1",
};

// The bare baseline: the same rows, every column's stored text joined by commas, CR LF.
qint64 bareCsv(Database& db, const QString& path)
{
    // If the file cannot be opened, -1 is returned, and measure treats that as a failed run.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return -1;
    // Rows collect in one buffer that is written out once it passes 1 << 20 = 1,048,576 bytes, so
    // the file sees few large writes. The last, partial buffer is written after the loop.
    QByteArray buffer;
    qint64 total = 0;
    for (const char* sql : sectionQueries) {
        // One statement per section: its column count is read once, then its rows are stepped
        // until step() returns false.
        Statement rows(db, QString::fromLatin1(sql));
        const int columns = rows.columnCount();
        while (rows.step()) {
            for (int i = 0; i < columns; ++i) {
                if (i)
                    buffer.append(',');
                // Real columns are formatted by QByteArray::number with its defaults ('g', 6
                // significant digits), so 3.14159265 becomes "3.14159". Every other storage is
                // copied as its raw stored text, with no quoting or escaping.
                if (rows.storage(i) == Statement::Storage::Real)
                    buffer.append(QByteArray::number(rows.real(i)));
                else
                    buffer.append(rows.rawText(i));
            }
            buffer.append("\r\n");
            if (buffer.size() > (1 << 20)) {
                total += file.write(buffer);
                buffer.clear();
            }
        }
    }
    total += file.write(buffer);
    return total;
}

// This thread's CPU time: on a shared machine it leaves out the waits that make wall times noisy.
double cpuNow()
{
    // Seconds plus nanoseconds scaled down: 2 s and 500,000,000 ns give 2.5.
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + now.tv_nsec / 1e9;
}

bool measure(int computers, int runs)
{
    // The generated folder, the database and every output file live in this directory, which is
    // removed when measure returns.
    QTemporaryDir dir;
    const QString inf = dir.filePath(QStringLiteral("INF"));
    // The fixed seed 42 is passed to the generator for every measurement.
    if (!InfoFileGenerator(42).writeFolder(inf, computers))
        return false;
    const QString path = dir.filePath(QStringLiteral("bench.mdb"));
    InventorySchema::createDatabase(path);
    Database db;
    db.open(path);
    bool cancel = false;
    // The import fills the database once, before any timing, so every run exports the same rows.
    if (!cQelImport(db, ImportTimeFrame{0, 0}).ImportInfData(inf, QString(), cancel))
        return false;

    // Each best starts at 1e9 seconds, so the first run's figure always replaces it; later runs
    // keep the minimum. The byte counts keep the last run's values.
    double bare = 1e9, csv = 1e9, text = 1e9;
    double bareCpu = 1e9, csvCpu = 1e9, textCpu = 1e9;
    qint64 bareBytes = 0, csvBytes = 0, textBytes = 0;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        double cpu = cpuNow();
        bareBytes = bareCsv(db, dir.filePath(QStringLiteral("bare.csv")));
        // The wall time is read after bareCsv returns, and its QFile has closed by then, so the
        // final flush is timed too.
        bare = std::min(bare, timer.nsecsElapsed() / 1e9);
        bareCpu = std::min(bareCpu, cpuNow() - cpu);
        if (bareBytes < 0)
            return false;

        // Both forms go through the same writeSections call, differing only in the form passed and
        // the file name.
        for (const FullExport::Form form : {FullExport::Form::Csv, FullExport::Form::Text}) {
            const bool isCsv = form == FullExport::Form::Csv;
            QFile out(dir.filePath(isCsv ? QStringLiteral("full.csv") : QStringLiteral("full.txt")));
            if (!out.open(QIODevice::WriteOnly))
                return false;
            QStringList failed;
            timer.restart();
            cpu = cpuNow();
            // A false return or any entry in failed ends the measurement, so a partial export is
            // never timed.
            if (!FullExport::writeSections(db, form, ComputerTarget::all(), 1, out, failed) || !failed.isEmpty())
                return false;
            // Closing before the clock is read counts the export's last flush, as the anchor's
            // close is counted.
            out.close();
            const double seconds = timer.nsecsElapsed() / 1e9;
            (isCsv ? csv : text) = std::min(isCsv ? csv : text, seconds);
            (isCsv ? csvCpu : textCpu) = std::min(isCsv ? csvCpu : textCpu, cpuNow() - cpu);
            (isCsv ? csvBytes : textBytes) = out.size();
        }
    }
    // Time per byte against the anchor's: the exports write more bytes than the bare CSV (labels,
    // section headers), so they are compared per byte written.
    const auto perByte = [&](double seconds, qint64 bytes, double anchorSeconds) {
        // Seconds per byte against the anchor's. For example, 6 s for 300 MB (20 ns/byte) against
        // 2 s for 200 MB (10 ns/byte) gives 2.0, which still meets the goal because the test is <=
        // 2.0.
        return (seconds / double(bytes)) / (anchorSeconds / double(bareBytes));
    };
    std::printf("N=%d computers (the current configuration of each), best of %d runs; anchor: the same rows of every "
                "section read by a bare query and written as CSV (stored texts joined by commas, CR LF); goal: a "
                "time per byte at most 2x the anchor's\n",
                computers, runs);
    std::printf("  anchor: %.1f MB in %.3f s (CPU %.3f s), %.1f MB/s\n", bareBytes / 1e6, bare, bareCpu,
                bareBytes / bare / 1e6);
    // One line for each form, each with a wall ratio and a CPU ratio taken against the anchor's
    // CPU time.
    for (const auto& [name, seconds, cpuSeconds, bytes] :
         {std::tuple{"CSV ", csv, csvCpu, csvBytes}, std::tuple{"text", text, textCpu, textBytes}}) {
        const double ratio = perByte(seconds, bytes, bare);
        std::printf("  full export as %s: %.1f MB in %.3f s (CPU %.3f s), %.1f MB/s; time per byte %.2fx the "
                    "anchor's (CPU %.2fx); goal at most 2x: %s\n",
                    name, bytes / 1e6, seconds, cpuSeconds, bytes / seconds / 1e6, ratio,
                    perByte(cpuSeconds, bytes, bareCpu), ratio <= 2.0 ? "met" : "MISSED");
    }
    std::fflush(stdout);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // The files it generates are at rest once written: the imports take them at once.
    files::setSettleTime(0);
    // The application object must exist before arguments() can be read.
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    int computers = 10000;
    int runs = 3;
    // "--smoke" anywhere among the arguments gives 20 computers and one run. Otherwise the first
    // argument is the count, and a non-number gives toInt's 0.
    if (args.contains(QStringLiteral("--smoke"))) {
        computers = 20;
        runs = 1;
    } else if (!args.isEmpty()) {
        computers = args.first().toInt();
    }
    // Any failure reports the count on stderr and exits with 1.
    if (!measure(computers, runs)) {
        std::fprintf(stderr, "bench_fullexport: run of %d computers failed\n", computers);
        return 1;
    }
    return 0;
}
