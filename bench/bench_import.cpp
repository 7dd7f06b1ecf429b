// Import speed against a bare SQLite insert of the same rows, and of damaged adapter entries:
// bench_import [--smoke] [N ...]
#include "Database.h"
#include "InfoFileGenerator.h"
#include "InventorySchema.h"
#include "cQelImport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

// Wall time and this thread's CPU time; the CPU time leaves out waiting for the disk, which makes
// single runs noisy on shared machines.
class Stopwatch
{
public:
    Stopwatch()
    {
        m_wall.start();
        m_cpu = cpuNow();
    }
    double wall() const { return m_wall.nsecsElapsed() / 1e9; }
    double cpu() const { return cpuNow() - m_cpu; }

private:
    static double cpuNow()
    {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return double(now.tv_sec) + now.tv_nsec / 1e9;
    }
    QElapsedTimer m_wall;
    double m_cpu = 0;
};

struct Seconds
{
    double wall = 1e9;
    double cpu = 1e9;
    void keepBest(const Stopwatch& watch)
    {
        wall = std::min(wall, watch.wall());
        cpu = std::min(cpu, watch.cpu());
    }
};

// Message boxes go to the error stream: the benchmark runs without a display.

const char* const kTables[] = {
    "Net",          "Personal",      "PC",       "OS",          "MSOffice",   "Input",         "Drives",
    "DrivesData",   "UninstallData", "ODBCData", "PrinterData", "DeviceData", "DeviceDisplay", "DeviceMotherBoard",
    "DeviceNetwork"};

struct TableRows
{
    QString table;
    int columns = 0;
    std::vector<QVariantList> rows;
};

std::vector<TableRows> readAll(Database& db)
{
    std::vector<TableRows> all;
    for (const char* table : kTables) {
        TableRows t{QString::fromLatin1(table), 0, {}};
        Statement select(db, QStringLiteral("SELECT * FROM \"%1\"").arg(t.table));
        t.columns = select.columnCount();
        while (select.step()) {
            QVariantList row;
            for (int i = 0; i < t.columns; ++i)
                row << select.value(i);
            t.rows.push_back(row);
        }
        all.push_back(std::move(t));
    }
    return all;
}

// The same rows written with one prepared insert per table in one transaction.
void bareInsert(const QString& path, const std::vector<TableRows>& all, Seconds& best)
{
    InventorySchema::createDatabase(path);
    Database db;
    db.open(path);
    const Stopwatch watch;
    db.execute(QStringLiteral("BEGIN"));
    for (const TableRows& t : all) {
        QStringList marks;
        for (int i = 0; i < t.columns; ++i)
            marks << QStringLiteral("?");
        Statement insert(db, QStringLiteral("INSERT INTO \"%1\" VALUES (%2)").arg(t.table, marks.join(u',')));
        for (const QVariantList& row : t.rows)
            insert.run(row);
    }
    db.execute(QStringLiteral("COMMIT"));
    best.keepBest(watch);
}

// A first import of `inf` into a new database at `path` (left open in `db`).
bool firstImport(const QString& inf, const QString& path, Database& db, Seconds& best)
{
    db.close();
    QFile::remove(path);
    InventorySchema::createDatabase(path);
    db.open(path);
    bool cancel = false;
    const Stopwatch watch;
    if (!cQelImport(db, ImportTimeFrame{0, 0}).ImportInfData(inf, QString(), cancel))
        return false;
    best.keepBest(watch);
    return true;
}

// Size in bytes of the files of a folder.
qint64 folderBytes(const QString& dir)
{
    qint64 bytes = 0;
    for (const QFileInfo& info : QDir(dir).entryInfoList(QDir::Files))
        bytes += info.size();
    return bytes;
}

// Each figure is the best of a few runs: disk flushes make single runs noisy.
constexpr int kRuns = 3;

bool measure(int computers, double& bytesPerSecond)
{
    QTemporaryDir dir;
    const QString inf = dir.filePath(QStringLiteral("INF"));
    if (!InfoFileGenerator(42).writeFolder(inf, computers))
        return false;
    const QString path = dir.filePath(QStringLiteral("bench.mdb"));
    Database db;
    Seconds import;
    for (int run = 0; run < kRuns; ++run) {
        if (!firstImport(inf, path, db, import))
            return false;
    }

    Seconds unchanged;
    for (int run = 0; run < kRuns; ++run) {
        bool cancel = false;
        const Stopwatch watch;
        if (!cQelImport(db, ImportTimeFrame{1, 30}).ImportInfData(inf, QString(), cancel))
            return false;
        unchanged.keepBest(watch);
    }

    const std::vector<TableRows> all = readAll(db);
    qint64 rows = 0;
    for (const TableRows& t : all)
        rows += qint64(t.rows.size());
    Seconds bare;
    for (int run = 0; run < kRuns; ++run) {
        const QString barePath = dir.filePath(QStringLiteral("bare%1.mdb").arg(run));
        bareInsert(barePath, all, bare);
        QFile::remove(barePath);
    }
    const int files = computers * 2;
    bytesPerSecond = folderBytes(inf) / import.wall;
    std::printf("N=%d: %d files, %lld rows; import %.3f s (%.0f files/s, %.0f rows/s, CPU %.3f s); "
                "bare insert %.3f s (CPU %.3f s); ratio %.2f (CPU %.2f); unchanged run %.3f s (%.1f us/file)\n",
                computers, files, static_cast<long long>(rows), import.wall, files / import.wall, rows / import.wall,
                import.cpu, bare.wall, bare.cpu, import.wall / bare.wall, import.cpu / bare.cpu, unchanged.wall,
                unchanged.wall / files * 1e6);
    std::fflush(stdout);
    return true;
}

// A computer whose network adapter entry is damaged: PCount=32767 and 32,768 protocol bindings in
// one line of about 0.9 MB.
QByteArray damagedAdapterFile(const QString& computer)
{
    QByteArray entry = "Cat=Network adapters|Prob=00 00 00 00 |DevName=Broken adapter|PCount=32767;";
    for (int i = 0; i <= 32767; ++i)
        entry += QByteArray("PR") + QByteArray::number(i) + "=TCP/IP;IP" + QByteArray::number(i) + "=10.0.0.1;";
    return "[NET]\r\nINFO0=" + computer.toLatin1() + "|admin|20261201|08:00:00|00A0C9000000|\r\n" +
           "[DEVICE]\r\nINFO0=1|\r\n[DEVICEDATA]\r\nINFO0=" + entry + "\r\n";
}

// Damaged adapter entries must cost about what their length says, like any file of that size.
bool measureDamaged(int files, double normalBytesPerSecond)
{
    QTemporaryDir dir;
    const QString inf = dir.filePath(QStringLiteral("INF"));
    QDir().mkpath(inf);
    for (int i = 0; i < files; ++i) {
        QFile file(QDir(inf).filePath(QStringLiteral("DAMAGED%1.org").arg(i)));
        if (!file.open(QIODevice::WriteOnly) || file.write(damagedAdapterFile(QStringLiteral("DAMAGED%1").arg(i))) < 0)
            return false;
    }
    const qint64 bytes = folderBytes(inf);
    const QString path = dir.filePath(QStringLiteral("bench.mdb"));
    Database db;
    Seconds import;
    for (int run = 0; run < kRuns; ++run) {
        if (!firstImport(inf, path, db, import))
            return false;
    }
    const double rate = bytes / import.wall;
    qint64 rows = 0;
    for (const TableRows& t : readAll(db))
        rows += qint64(t.rows.size());
    std::printf("damaged PCount: %d files of %.2f MB (2 passes each), %lld rows; import %.3f s (CPU %.3f s, %.1f MB/s, "
                "%.0f rows/s)",
                files, bytes / 1e6 / files, static_cast<long long>(rows), import.wall, import.cpu, rate / 1e6,
                rows / import.wall);
    if (normalBytesPerSecond > 0)
        std::printf("; %.2f times the time per MB of generated files", normalBytesPerSecond / rate);
    std::printf("\n");
    std::fflush(stdout);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QList<int> sizes{500, 2000};
    const QStringList args = app.arguments().mid(1);
    if (args.contains(QStringLiteral("--smoke")))
        sizes = {20};
    else if (!args.isEmpty()) {
        sizes.clear();
        for (const QString& arg : args)
            sizes << arg.toInt();
    }
    double bytesPerSecond = 0;
    for (int n : sizes) {
        if (!measure(n, bytesPerSecond)) {
            std::fprintf(stderr, "bench_import: run of %d computers failed\n", n);
            return 1;
        }
    }
    const int damaged = args.contains(QStringLiteral("--smoke")) ? 1 : 4;
    if (!measureDamaged(damaged, bytesPerSecond)) {
        std::fprintf(stderr, "bench_import: run of damaged files failed\n");
        return 1;
    }
    return 0;
}
