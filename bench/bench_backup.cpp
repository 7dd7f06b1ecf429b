// Backup and restore of an imported database against the command-line tools doing the same steps on
// the same files in the same run (zip -5, the level the backup writes at; unzip, sqlite3, cp). Goal:
// neither slower than the tools. The restore is the Restore Database command as the menu runs it in a
// shown main window, from the click to the window showing the restored data.
// bench_backup [--smoke] [--keep DIR] [N]   (--keep: generate the database into DIR once, reuse it after)
#include "AppError.h"
#include "AppPaths.h"
#include "BenchSupport.h"
#include "Database.h"
#include "DatabaseCheck.h"
#include "DbSession.h"
#include "FileNames.h"
#include "FileReplace.h"
#include "InfoFileGenerator.h"
#include "InventorySchema.h"
#include "RegularFile.h"
#include "Ui.h"
#include "Zip.h"
#include "cQelImport.h"
#include "frmMain.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// Resident memory of this process in kilobytes: now, and the peak since the last reset.
qint64 statusKb(const char* key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(qsizetype(qstrlen(key))).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}
void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

struct Figure
{
    double best = 1e9;
    double cpu = 1e9; // of every thread of this process and of the tools it ran
    qint64 peakGrowthKb = 0;
};

// Best wall and CPU times of three runs, and how far the resident memory rose above its level before.
Figure timeIt(const std::function<bool()>& run)
{
    Figure figure;
    for (int i = 0; i < 3; ++i) {
        resetPeak();
        const qint64 before = statusKb("VmRSS:");
        const double cpuBefore = processCpuNow() + childrenCpuNow();
        QElapsedTimer watch;
        watch.start();
        if (!run())
            return Figure{-1, 0, 0};
        figure.best = std::min(figure.best, watch.nsecsElapsed() / 1e9);
        figure.cpu = std::min(figure.cpu, processCpuNow() + childrenCpuNow() - cpuBefore);
        figure.peakGrowthKb = std::max(figure.peakGrowthKb, statusKb("VmHWM:") - before);
    }
    return figure;
}

bool runTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool haveTool(const char* name)
{
    return !QStandardPaths::findExecutable(QString::fromLatin1(name)).isEmpty();
}

// The person at the console: the backup file asked for is `archive`, and every box is answered Yes
// ("Overwrite ...?").
class RestoringUi : public HeadlessUi
{
public:
    explicit RestoringUi(const QString& archive) : m_archive(archive) {}

protected:
    int showMessage(const QString&, int, const QString&) override { return Yes; }
    QString askFile(const FileRequest&, bool) override { return m_archive; }

private:
    QString m_archive;
};

// The Restore Database command of a shown main window whose working database is `live`, from the click
// until the window has painted the restored data; false when it did not open the restored database.
Figure restoreCommand(const QString& archive, const QString& live, const QString& dir)
{
    qputenv("VANDADMIN_DATA_DIR", QDir(dir).filePath(QStringLiteral("data")).toUtf8());
    qputenv("VANDADMIN_CONFIG_DIR", QDir(dir).filePath(QStringLiteral("config")).toUtf8());
    RestoringUi ui(archive);
    Ui::install(&ui);
    Figure figure;
    {
        frmMain window;
        window.Form_Load();
        window.show();
        QCoreApplication::processEvents();
        window.session().selectDatabase(live);
        if (window.session().checkAndOpen()) {
            QCoreApplication::processEvents();
            figure = timeIt([&] {
                window.runCommand(QStringLiteral("mnuRestore"));
                QCoreApplication::processEvents();
                return window.session().connection().isOpen() && window.session().databasePath() == live;
            });
        } else {
            figure = Figure{-1, 0, 0};
        }
    }
    Ui::install(nullptr);
    return figure;
}

// What the restore does to the extracted copy before it may replace anything.
bool checkWhole(const QString& path)
{
    try {
        const DatabaseCheck::CheckedFile checked = DatabaseCheck::checkWhole(path, Companions::Played);
        return checked.version && checked.version->fitsThisProgram();
    } catch (const AppError&) {
        return false;
    }
}

// One line: our figure, its anchor, the ratio and the goal. An anchor below 0 is missing (`why`).
void printLine(const char* what, const Figure& ours, const char* anchorWhat, const Figure& anchor, bool goal,
               const char* why = "")
{
    std::printf("  %-46s %7.3f s, CPU %7.3f s (+%6lld KB) | %-40s", what, ours.best, ours.cpu,
                static_cast<long long>(ours.peakGrowthKb), anchorWhat);
    if (anchor.best < 0) {
        std::printf("    n/a  (%s)\n", why);
        return;
    }
    const double ratio = ours.best / anchor.best;
    std::printf(" %7.3f s, CPU %7.3f s | ratio %.2f", anchor.best, anchor.cpu, ratio);
    if (goal)
        std::printf(", goal <= 1.00: %s", ratio <= 1.0 ? "met" : "NOT MET");
    std::printf("\n");
}

// `keep`: a folder that keeps the generated database for later runs (empty: a temporary one).
bool measure(int computers, const QString& keep)
{
    QTemporaryDir temporary;
    const QDir dir(keep.isEmpty() ? temporary.path() : keep);
    const QString inf = dir.filePath(QStringLiteral("INF"));
    const QString database = dir.filePath(QStringLiteral("Demodb.mdb"));
    if (!QFileInfo::exists(database)) {
        QDir().mkpath(dir.path());
        if (!InfoFileGenerator(42).writeFolder(inf, computers))
            return false;
        InventorySchema::createDatabase(database);
        Database db;
        db.open(database);
        bool cancel = false;
        if (!cQelImport(db, ImportTimeFrame{0, 0}).ImportInfData(inf, QString(), cancel))
            return false;
    }
    QDir(inf).removeRecursively();
    const double megabytes = QFileInfo(database).size() / 1048576.0;

    const QString ours = dir.filePath(QStringLiteral("ours.zbk"));
    const QString theirs = dir.filePath(QStringLiteral("theirs.zip"));
    const QString out = dir.filePath(QStringLiteral("out"));
    const QString extracted = files::joinPath(out, QStringLiteral("Demodb.mdb"));
    const QString live = dir.filePath(QStringLiteral("live.mdb"));
    const auto freshOut = [&] { return QDir(out).removeRecursively() && QDir().mkpath(out); };
    const auto extract = [&] {
        return freshOut() && RunUnzip(ours, out, false, {}, QStringLiteral("*.MDB")).code == ZipCode::Ok;
    };

    const Figure backup = timeIt([&] { return ZipFiles(ZipFileSpec::literal(database), ours); });
    const Figure extraction = timeIt(extract);
    const Figure check = timeIt([&] { return checkWhole(extracted); });
    // The working database the command restores over, as the live one of a console.
    if (!files::replaceWithCopy(database, live, nullptr, 0600))
        return false;
    const Figure restore = restoreCommand(ours, live, dir.path());
    if (backup.best < 0 || extraction.best < 0 || check.best < 0 || restore.best < 0)
        return false;

    const Figure missing{-1, 0, 0};
    const bool zipTools = haveTool("zip") && haveTool("unzip");
    const bool sqliteTool = haveTool("sqlite3");
    const auto toolCheck = [&] {
        return runTool(QStringLiteral("sqlite3"),
                       {QStringLiteral("-readonly"), extracted, QStringLiteral("PRAGMA quick_check")});
    };
    const auto toolCopy = [&] { return runTool(QStringLiteral("cp"), {extracted, live}); };
    const auto toolExtract = [&] {
        return freshOut() && runTool(QStringLiteral("unzip"), {QStringLiteral("-q"), ours, QStringLiteral("-d"), out});
    };
    const Figure zipTool = zipTools ? timeIt([&] {
        QFile::remove(theirs);
        return runTool(QStringLiteral("zip"),
                       {QStringLiteral("-q"), QStringLiteral("-5"), QStringLiteral("-j"), theirs, database});
    })
                                    : missing;
    const Figure unzipTool = zipTools ? timeIt(toolExtract) : missing;
    const Figure checkTool = sqliteTool ? timeIt(toolCheck) : missing;
    const Figure restoreTool =
        zipTools && sqliteTool ? timeIt([&] { return toolExtract() && toolCheck() && toolCopy(); }) : missing;
    if ((zipTools && (zipTool.best < 0 || unzipTool.best < 0)) || (sqliteTool && checkTool.best < 0) ||
        (zipTools && sqliteTool && restoreTool.best < 0))
        return false;

    std::printf("N=%d computers: database %.1f MB, our archive %.1f MB, zip -5's %.1f MB.\n", computers, megabytes,
                QFileInfo(ours).size() / 1048576.0, zipTools ? QFileInfo(theirs).size() / 1048576.0 : 0.0);
    std::printf("  Each time is the best wall-clock and CPU time of 3 runs (CPU: every thread, and the tools run as\n"
                "  processes of their own); (+KB) is how far this process's peak resident memory rose above its\n"
                "  level before the run.\n");
    const char* noZip = "zip or unzip is not installed";
    const char* noSqlite = "the sqlite3 tool is not installed";
    printLine("backup: ZipFiles of the database", backup, "zip -q -5 -j of the same database", zipTool, true, noZip);
    printLine("restore: extraction of its .mdb entry", extraction, "unzip -q of the same archive", unzipTool, true,
              noZip);
    printLine("  of it: whole check of the extracted copy", check, "sqlite3 -readonly: PRAGMA quick_check", checkTool,
              false, noSqlite);
    printLine("restore: the command, click to data shown", restore, "unzip + sqlite3 quick_check + cp", restoreTool,
              true, zipTools ? noSqlite : noZip);
    std::fflush(stdout);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // The files it generates are at rest once written: the imports take them at once.
    files::setSettleTime(0);
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString keep;
    const qsizetype keepAt = args.indexOf(QStringLiteral("--keep"));
    if (keepAt >= 0 && keepAt + 1 < args.size()) {
        keep = args[keepAt + 1];
        args.remove(keepAt, 2);
    }
    for (int n : computerCounts(args, {10000})) {
        if (!measure(n, keep)) {
            std::fprintf(stderr, "bench_backup: run of %d computers failed\n", n);
            return 1;
        }
    }
    return 0;
}
