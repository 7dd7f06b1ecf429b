// Import speed against a bare insert of the same rows through SQLite's C API, the unchanged
// re-import against cat of the same files, and damaged adapter entries: bench_import [--smoke] [N ...]
#include "BenchSupport.h"
#include "Database.h"
#include "InfoFileGenerator.h"
#include "InventorySchema.h"
#include "cQelImport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {

constexpr int kRuns = 3;
constexpr double kImportGoal = 1.3;    // at most this times the bare insert
constexpr double kUnchangedGoal = 0.8; // at least this times the files per second of cat

// A first import of `inf` into a new database at `path`.
bool firstImport(const QString& inf, const QString& path, Seconds& best)
{
    QFile::remove(path);
    InventorySchema::createDatabase(path);
    Database db;
    db.open(path);
    bool cancel = false;
    const Stopwatch watch;
    if (!cQelImport(db, ImportTimeFrame{0, 0}).ImportInfData(inf, QString(), cancel))
        return false;
    best.keepBest(watch);
    return true;
}

// A quick import (time frame of 30 minutes) of a folder whose files were all imported already.
bool unchangedImport(const QString& inf, const QString& path, Seconds& best)
{
    Database db;
    db.open(path);
    bool cancel = false;
    const Stopwatch watch;
    if (!cQelImport(db, ImportTimeFrame{1, 30}).ImportInfData(inf, QString(), cancel))
        return false;
    best.keepBest(watch);
    return true;
}

QStringList folderFiles(const QString& dir)
{
    QStringList paths;
    for (const QFileInfo& info : QDir(dir).entryInfoList(QDir::Files, QDir::Name))
        paths << info.filePath();
    return paths;
}

qint64 folderBytes(const QString& dir)
{
    qint64 bytes = 0;
    for (const QFileInfo& info : QDir(dir).entryInfoList(QDir::Files))
        bytes += info.size();
    return bytes;
}

bool measure(int computers, double& rowsPerSecond)
{
    QTemporaryDir dir;
    const QString inf = dir.filePath(QStringLiteral("INF"));
    if (!InfoFileGenerator(42).writeFolder(inf, computers))
        return false;
    const QString path = dir.filePath(QStringLiteral("bench.mdb"));
    Seconds import;
    for (int run = 0; run < kRuns; ++run) {
        if (!firstImport(inf, path, import))
            return false;
    }
    Seconds unchanged;
    for (int run = 0; run < kRuns; ++run) {
        if (!unchangedImport(inf, path, unchanged))
            return false;
    }
    const Seconds bare = bestBareInsert(path, dir.filePath(QStringLiteral("bare.mdb")), kRuns);
    const QStringList files = folderFiles(inf);
    double cat = 1e9;
    for (int run = 0; run < kRuns; ++run)
        cat = std::min(cat, catSeconds(files));

    const qint64 rows = inventoryRows(path);
    const qsizetype fileCount = files.size();
    rowsPerSecond = rows / import.wall;
    const double importRatio = import.wall / bare.wall;
    const double unchangedRatio = (fileCount / unchanged.wall) / (fileCount / cat);
    std::printf("%d computers (geninf %d DIR 42): %lld files, %lld rows; best of %d runs, wall time\n", computers,
                computers, static_cast<long long>(fileCount), static_cast<long long>(rows), kRuns);
    std::printf("  import into an empty database      %8.3f s  (%.0f rows/s; CPU of the calling thread %.3f s)\n",
                import.wall, rows / import.wall, import.cpu);
    std::printf("    anchor: C-API bare insert of the same rows, one transaction  %8.3f s\n", bare.wall);
    std::printf("    import / anchor %.2fx   goal <= %.2fx  %s\n", importRatio, kImportGoal,
                importRatio <= kImportGoal ? "met" : "NOT MET");
    std::printf("  unchanged re-import (quick import)  %8.3f s  (%.0f files/s)\n", unchanged.wall,
                fileCount / unchanged.wall);
    std::printf("    anchor: cat of the same files into /dev/null %8.3f s  (%.0f files/s)\n", cat, fileCount / cat);
    std::printf("    files/s against cat %.2fx   goal >= %.2fx  %s\n", unchangedRatio, kUnchangedGoal,
                unchangedRatio >= kUnchangedGoal ? "met" : "NOT MET");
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

// Damaged adapter entries must cost what their rows cost, like the rows of any other file.
bool measureDamaged(int files, double normalRowsPerSecond)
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
    Seconds import;
    for (int run = 0; run < kRuns; ++run) {
        if (!firstImport(inf, path, import))
            return false;
    }
    const qint64 rows = inventoryRows(path);
    const double rate = rows / import.wall;
    std::printf("damaged adapter entries (PCount=32767): %d files of %.2f MB, each imported twice, %lld rows\n", files,
                bytes / 1e6 / files, static_cast<long long>(rows));
    std::printf("  import %8.3f s  (%.0f rows/s)", import.wall, rate);
    if (normalRowsPerSecond > 0)
        std::printf("; time per row %.2fx that of the generated files (about 1x: the count costs nothing)",
                    normalRowsPerSecond / rate);
    std::printf("\n");
    std::fflush(stdout);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QList<int> sizes{2000, 10000};
    const QStringList args = app.arguments().mid(1);
    if (args.contains(QStringLiteral("--smoke")))
        sizes = {20};
    else if (!args.isEmpty()) {
        sizes.clear();
        for (const QString& arg : args)
            sizes << arg.toInt();
    }
    double rowsPerSecond = 0;
    for (int n : sizes) {
        if (!measure(n, rowsPerSecond)) {
            std::fprintf(stderr, "bench_import: run of %d computers failed\n", n);
            return 1;
        }
    }
    const int damaged = args.contains(QStringLiteral("--smoke")) ? 1 : 4;
    if (!measureDamaged(damaged, rowsPerSecond)) {
        std::fprintf(stderr, "bench_import: run of damaged files failed\n");
        return 1;
    }
    return 0;
}
