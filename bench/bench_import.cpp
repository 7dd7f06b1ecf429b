// Import speed against a bare insert of the same rows through SQLite's C API, the unchanged
// re-import against a plain reader and cat of the same files, the import dialog against Quick Import,
// damaged adapter entries, and the peak memory of dense files: bench_import [--smoke] [N ...]; the
// unchanged re-import alone: bench_import --unchanged INF DB [RUNS]; the first import alone:
// bench_import --first INF DB [RUNS]. A first import, as a person meets it, runs in a process started
// for it, and so does its anchor's bare insert.
#include "AppPaths.h"
#include "BenchSupport.h"
#include "ConsoleSettings.h"
#include "Database.h"
#include "DatabaseFiles.h"
#include "DbSession.h"
#include "ImportRun.h"
#include "InfoFileGenerator.h"
#include "InventorySchema.h"
#include "RegularFile.h"
#include "Ui.h"
#include "cQelImport.h"
#include "frmImport.h"
#include "frmMain.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <malloc.h>
#include <sqlite3.h>
#include <vector>

namespace {

constexpr int kRuns = 3;
constexpr double kImportGoal = 1.3;     // at most this times the bare insert
constexpr double kUnchangedGoal = 1.25; // at most this times the plain reader
constexpr double kDialogGoal = 1.1;     // at most this times Quick Import

const char* verdict(bool met)
{
    return met ? "met" : "NOT MET";
}

// The person at the console: every box is answered OK, and in the import dialog Import is clicked.
class ClickingUi : public HeadlessUi
{
public:
    explicit ClickingUi(const QString& folder) : m_folder(folder) {}

protected:
    int showMessage(const QString&, int, const QString&) override { return Ok; }
    int runModal(QDialog& window, QWidget*) override
    {
        auto* dialog = qobject_cast<frmImport*>(&window);
        if (!dialog)
            return 0;
        dialog->show();
        dialog->TXTImportDir->setText(m_folder);
        dialog->BTNImport_Click();
        return dialog->result();
    }

private:
    QString m_folder;
};

// File > Import (the dialog) against Quick Import of the same files into an empty working database,
// in one shown main window. Each runs from the click to the end of the open sequence that follows.
bool measureCommands(const QString& inf, const QString& dir, Seconds& quick, Seconds& dialog)
{
    const QString data = dir + QStringLiteral("/data");
    QDir().mkpath(data);
    qputenv("VANDADMIN_DATA_DIR", data.toUtf8());
    qputenv("VANDADMIN_CONFIG_DIR", (dir + QStringLiteral("/config")).toUtf8());
    const QString templatePath = paths::templateDatabase(paths::programFolder());
    const QString working = paths::workingDatabase(data);
    DatabaseFiles::copyTemplate(templatePath, working);
    ClickingUi ui(inf);
    Ui::install(&ui);
    bool done = true;
    {
        frmMain window;
        window.Form_Load();
        window.show();
        QCoreApplication::processEvents();
        done = window.settings().save(Setting::ImportDir, inf);
        for (int run = 0; done && run < kRuns; ++run) {
            for (auto [command, best] : {std::pair{"mnuQuickImport", &quick}, std::pair{"mnuImport", &dialog}}) {
                window.session().CloseQelDatabase(false);
                DatabaseFiles::copyTemplate(templatePath, working);
                done = done && window.session().checkAndOpen();
                QCoreApplication::processEvents();
                const Stopwatch watch;
                window.runCommand(QString::fromLatin1(command));
                best->keepBest(watch);
                done = done && inventoryRows(working) > 0;
            }
        }
    }
    Ui::install(nullptr);
    return done;
}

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

// The first import of `inf` into a new database at `path` in a process started for it.
bool firstImportInChild(const QString& inf, const QString& path, Seconds& best)
{
    return timeInChild({QStringLiteral("--first-import"), inf, path}, best);
}

bool measure(int computers, double& rowsPerSecond)
{
    QTemporaryDir dir;
    const QString inf = dir.filePath(QStringLiteral("INF"));
    if (!InfoFileGenerator(42).writeFolder(inf, computers))
        return false;
    const QString path = dir.filePath(QStringLiteral("bench.mdb"));
    const QString barePath = dir.filePath(QStringLiteral("bare.mdb"));
    Seconds import, bare;
    for (int run = 0; run < kRuns; ++run) {
        if (!firstImportInChild(inf, path, import) || !bareInsertInChild(path, barePath, bare))
            return false;
    }
    Seconds warmImport;
    for (int run = 0; run < kRuns; ++run) {
        if (!firstImport(inf, path, warmImport))
            return false;
    }
    Seconds unchanged;
    for (int run = 0; run < kRuns; ++run) {
        if (!unchangedImport(inf, path, unchanged))
            return false;
    }
    const Seconds warmBare = bestBareInsert(path, barePath, kRuns);
    const QStringList files = folderFiles(inf);
    Seconds cat, plain;
    for (int run = 0; run < kRuns; ++run) {
        cat.keepBest(catSeconds(files));
        plain.keepBest(plainReadSeconds(inf));
    }
    Seconds quick, dialog;
    if (!measureCommands(inf, dir.path(), quick, dialog))
        return false;

    const qint64 rows = inventoryRows(path);
    const qsizetype fileCount = files.size();
    rowsPerSecond = rows / import.wall;
    const double importRatio = import.wall / bare.wall;
    const double unchangedRatio = unchanged.wall / plain.wall;
    const double dialogRatio = dialog.wall / quick.wall;
    std::printf("%d computers (geninf %d DIR 42): %lld files, %lld rows; best of %d runs, wall time\n", computers,
                computers, static_cast<long long>(fileCount), static_cast<long long>(rows), kRuns);
    std::printf("  first import into an empty database, each in a process started for it  %8.3f s  (%.0f rows/s; "
                "%s)\n",
                import.wall, rows / import.wall, import.cpuText().constData());
    std::printf("    anchor: C-API bare insert of the same rows, one transaction, each in a process of its own  %8.3f "
                "s  (%s)\n",
                bare.wall, bare.cpuText().constData());
    std::printf("    import / anchor %.2fx   goal <= %.2fx  %s\n", importRatio, kImportGoal,
                verdict(importRatio <= kImportGoal));
    std::printf("    beside them, each repeated in one process (warm): import %.3f s, bare insert %.3f s, %.2fx\n",
                warmImport.wall, warmBare.wall, warmImport.wall / warmBare.wall);
    std::printf("  unchanged re-import (quick import)  %8.3f s  (%.0f files/s; %s)\n", unchanged.wall,
                fileCount / unchanged.wall, unchanged.cpuText().constData());
    std::printf("    anchor: one thread listing the folder, reading each whole file into a buffer  %8.3f s  (%.0f "
                "files/s; %s)\n",
                plain.wall, fileCount / plain.wall, plain.cpuText().constData());
    std::printf("    beside it: cat of the same files into /dev/null  %8.3f s  (%.0f files/s; CPU of cat %.3f s)\n",
                cat.wall, fileCount / cat.wall, cat.processCpu);
    std::printf("    re-import / anchor %.2fx   goal <= %.2fx  %s;  against cat %.2fx\n", unchangedRatio,
                kUnchangedGoal, verdict(unchangedRatio <= kUnchangedGoal), unchanged.wall / cat.wall);
    std::printf("  File > Import, the dialog, click to open sequence done  %8.3f s  (%s)\n", dialog.wall,
                dialog.cpuText().constData());
    std::printf("    anchor: Quick Import (F12) of the same files in the same window  %8.3f s  (%s)\n", quick.wall,
                quick.cpuText().constData());
    std::printf("    dialog / anchor %.2fx   goal <= %.2fx  %s\n", dialogRatio, kDialogGoal,
                verdict(dialogRatio <= kDialogGoal));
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
    std::printf("  import %8.3f s  (%.0f rows/s; %s)", import.wall, rate, import.cpuText().constData());
    if (normalRowsPerSecond > 0)
        std::printf("; time per row %.2fx that of the generated files (about 1x: the count costs nothing)",
                    normalRowsPerSecond / rate);
    std::printf("\n");
    std::fflush(stdout);
    return true;
}

// A file of about `bytes` whose every field is one letter: a software list of two fields a line.
QByteArray denseFile(const QString& computer, int bytes)
{
    QByteArray list;
    int lines = 0;
    while (list.size() < bytes)
        list += "INFO" + QByteArray::number(lines++) + "=a|b|\r\n";
    return "[NET]\r\nINFO0=" + computer.toLatin1() +
           "|admin|20261201|08:00:00|00A0C9000000|\r\n[UNINSTALL]\r\nINFO0=" + QByteArray::number(lines) +
           "|\r\n[UNINSTALLDATA]\r\n" + list;
}

// In a process of its own (bench_import --import-peak INF DB): imports INF into a new database at DB
// and prints how far resident memory grew above what it was before the import, at its peak, the most
// SQLite held meanwhile (its page cache, bounded by the connection's cache size, grows with the
// database written, whatever the files), and the room the C library holds freed once the import is
// done (free chunks it keeps between the pages of SQLite's cache and in the readers' arenas).
int importPeakChild(const QString& inf, const QString& path)
{
    InventorySchema::createDatabase(path);
    Database db;
    db.open(path);
    bool cancel = false;
    const qint64 before = residentBytes();
    const sqlite3_int64 sqliteBefore = sqlite3_memory_used();
    const size_t freeBefore = mallinfo2().fordblks;
    sqlite3_memory_highwater(1);
    if (!cQelImport(db, ImportTimeFrame{0, 0}).ImportInfData(inf, QString(), cancel))
        return 1;
    std::printf("%lld %lld %lld\n", static_cast<long long>(peakResidentBytes() - before),
                static_cast<long long>(sqlite3_memory_highwater(0) - sqliteBefore),
                static_cast<long long>(mallinfo2().fordblks) - static_cast<long long>(freeBefore));
    return 0;
}

struct PeakGrowth
{
    qint64 resident = -1;
    qint64 sqlite = 0;
    qint64 freeKept = 0;
    qint64 import() const { return resident - sqlite; }
};

PeakGrowth importPeakGrowth(const QString& inf, const QString& path)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--import-peak"), inf, path});
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return {};
    const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split(' ');
    return figures.size() == 3 ? PeakGrowth{figures[0].toLongLong(), figures[1].toLongLong(), figures[2].toLongLong()}
                               : PeakGrowth{};
}

// Dense crafted files against generated computers' files, as many of each.
bool measurePeakMemory(int files, int bytesEach)
{
    QTemporaryDir dir;
    const QString dense = dir.filePath(QStringLiteral("DENSE"));
    QDir().mkpath(dense);
    for (int i = 0; i < files; ++i) {
        QFile file(QDir(dense).filePath(QStringLiteral("DENSE%1.org").arg(i)));
        if (!file.open(QIODevice::WriteOnly) || file.write(denseFile(QStringLiteral("DENSE%1").arg(i), bytesEach)) < 0)
            return false;
    }
    const QString generated = dir.filePath(QStringLiteral("INF"));
    if (!InfoFileGenerator(42).writeFolder(generated, files))
        return false;
    const PeakGrowth denseGrowth = importPeakGrowth(dense, dir.filePath(QStringLiteral("dense.mdb")));
    const PeakGrowth generatedGrowth = importPeakGrowth(generated, dir.filePath(QStringLiteral("generated.mdb")));
    if (denseGrowth.resident < 0 || generatedGrowth.resident < 0)
        return false;
    std::printf("peak memory of an import: resident growth at its peak, each import in a process of its own; of it\n"
                "  SQLite's most (its page cache, up to 64 MB, follows the database written), and the import's own\n");
    std::printf("  (of the import's own, freed room the C library still holds once the run is done)\n");
    std::printf(
        "  %d dense crafted files of %d KB, every field one letter (%.1f MB of files)  %7.1f MB (SQLite %.1f MB, "
        "the import %.1f MB; freed, kept %.1f MB)\n",
        files, bytesEach / 1000, folderBytes(dense) / 1e6, denseGrowth.resident / 1e6, denseGrowth.sqlite / 1e6,
        denseGrowth.import() / 1e6, denseGrowth.freeKept / 1e6);
    std::printf("    anchor: %d generated computers' files (%.1f MB of files)  %7.1f MB (SQLite %.1f MB, the import "
                "%.1f MB; freed, kept %.1f MB)\n",
                files, folderBytes(generated) / 1e6, generatedGrowth.resident / 1e6, generatedGrowth.sqlite / 1e6,
                generatedGrowth.import() / 1e6, generatedGrowth.freeKept / 1e6);
    // What the import holds beyond the generated files' is bounded by the texts it keeps for the
    // current configuration and the rows read ahead.
    const qint64 bound = cQelImport::KeptTextBound + qint64(ImportRun::kMemoryAhead);
    const qint64 beyond = denseGrowth.import() - generatedGrowth.import();
    std::printf(
        "    the import's own, dense - anchor %+.1f MB   goal: within the run's bounds, %.1f MB of kept texts + "
        "%.1f MB of rows read ahead = %.1f MB  %s\n",
        beyond / 1e6, cQelImport::KeptTextBound / 1e6, ImportRun::kMemoryAhead / 1e6, bound / 1e6,
        verdict(beyond <= bound));
    std::fflush(stdout);
    return true;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// bench_import --unchanged INF DB [RUNS]: the unchanged re-import of the folder INF into DB (imported
// first when DB is missing), alternating with the plain reader of the same files, RUNS of each (5);
// prints every run, then the least and the median of each and their ratios. Two builds run in turn
// on the same folder and database compare code before and after a change.
int unchangedRuns(const QString& inf, const QString& path, int runs)
{
    if (!QFileInfo::exists(path)) {
        Seconds first;
        if (!firstImport(inf, path, first))
            return 1;
    }
    const QStringList files = folderFiles(inf);
    std::vector<double> imports, reads;
    for (int run = 0; run < runs; ++run) {
        Seconds unchanged;
        if (!unchangedImport(inf, path, unchanged))
            return 1;
        const Seconds plain = plainReadSeconds(inf);
        imports.push_back(unchanged.wall);
        reads.push_back(plain.wall);
        std::printf("  run %d: unchanged re-import %.4f s (%s), plain reader %.4f s, %.2fx\n", run + 1, unchanged.wall,
                    unchanged.cpuText().constData(), plain.wall, unchanged.wall / plain.wall);
    }
    const double leastImport = *std::min_element(imports.begin(), imports.end());
    const double leastRead = *std::min_element(reads.begin(), reads.end());
    std::printf("%lld files: unchanged re-import least %.4f s, median %.4f s; plain reader least %.4f s, median "
                "%.4f s; least %.2fx, median %.2fx\n",
                static_cast<long long>(files.size()), leastImport, median(imports), leastRead, median(reads),
                leastImport / leastRead, median(imports) / median(reads));
    return 0;
}

// bench_import --first INF DB [RUNS]: the first import of the folder INF into a new database at DB,
// alternating with the bare insert of the same rows (into DB-bare), RUNS of each (5), each in a process
// started for it, as a start of the console and a user's tool run; prints every run, then the least
// and the median of each and their ratios. Two builds run in turn on the same folder compare code
// before and after a change.
int firstRuns(const QString& inf, const QString& path, int runs)
{
    const QString bareTarget = path + QStringLiteral("-bare");
    std::vector<double> imports, inserts;
    for (int run = 0; run < runs; ++run) {
        Seconds first, bare;
        if (!firstImportInChild(inf, path, first) || !bareInsertInChild(path, bareTarget, bare))
            return 1;
        imports.push_back(first.wall);
        inserts.push_back(bare.wall);
        std::printf("  run %d: first import %.3f s (%s), bare insert %.3f s (CPU %.3f s), %.2fx\n", run + 1, first.wall,
                    first.cpuText().constData(), bare.wall, bare.cpu, first.wall / bare.wall);
        std::fflush(stdout);
    }
    const double leastImport = *std::min_element(imports.begin(), imports.end());
    const double leastInsert = *std::min_element(inserts.begin(), inserts.end());
    std::printf("first import least %.3f s, median %.3f s; bare insert least %.3f s, median %.3f s; least %.2fx, "
                "median %.2fx\n",
                leastImport, median(imports), leastInsert, median(inserts), leastImport / leastInsert,
                median(imports) / median(inserts));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // The files it generates are at rest once written: the imports take them at once.
    files::setSettleTime(0);
    if (const int code = serveChildStep(argc, argv); code >= 0)
        return code;
    if (argc == 4 && QByteArrayView(argv[1]) == "--import-peak") {
        QCoreApplication app(argc, argv);
        return importPeakChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    if (argc == 4 && QByteArrayView(argv[1]) == "--first-import") {
        QCoreApplication app(argc, argv);
        Seconds first;
        if (!firstImport(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), first))
            return 1;
        printChildFigure(first);
        return 0;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() >= 3 && args[0] == QStringLiteral("--unchanged"))
        return unchangedRuns(args[1], args[2], args.size() > 3 ? args[3].toInt() : 5);
    if (args.size() >= 3 && args[0] == QStringLiteral("--first"))
        return firstRuns(args[1], args[2], args.size() > 3 ? args[3].toInt() : 5);
    const QList<int> sizes = computerCounts(args, {2000, 10000});
    double rowsPerSecond = 0;
    for (int n : sizes) {
        if (!measure(n, rowsPerSecond)) {
            std::fprintf(stderr, "bench_import: run of %d computers failed\n", n);
            return 1;
        }
    }
    const bool smoke = args.contains(QStringLiteral("--smoke"));
    if (!measureDamaged(smoke ? 1 : 4, rowsPerSecond)) {
        std::fprintf(stderr, "bench_import: run of damaged files failed\n");
        return 1;
    }
    if (!measurePeakMemory(smoke ? 5 : 200, smoke ? 20000 : 200000)) {
        std::fprintf(stderr, "bench_import: the imports measuring peak memory failed\n");
        return 1;
    }
    return 0;
}
