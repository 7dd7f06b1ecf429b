// Backup and restore of an imported database against the zip tools:
// bench_backup [--smoke] [--keep DIR] [N]   (--keep: generate the database into DIR once, reuse it after)
#include "Database.h"
#include "Files.h"
#include "InfoFileGenerator.h"
#include "InventorySchema.h"
#include "Zip.h"
#include "cQelImport.h"

#include <QCoreApplication>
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
    qint64 peakGrowthKb = 0;
};

// Best wall time of three runs, and how far the resident memory rose above its level before.
Figure timeIt(const std::function<bool()>& run)
{
    Figure figure;
    for (int i = 0; i < 3; ++i) {
        resetPeak();
        const qint64 before = statusKb("VmRSS:");
        QElapsedTimer watch;
        watch.start();
        if (!run())
            return Figure{-1, 0};
        figure.best = std::min(figure.best, watch.nsecsElapsed() / 1e9);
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
    const auto freshOut = [&] { return QDir(out).removeRecursively() && QDir().mkpath(out); };

    const Figure backup = timeIt([&] { return ZipFiles(ZipFileSpec::literal(database), ours); });
    const Figure restore = timeIt([&] { return freshOut() && RunUnzip(ours, out, false).code == ZipCode::Ok; });
    const Figure copy = timeIt([&] {
        return files::replaceWithCopy(files::joinPath(out, QStringLiteral("Demodb.mdb")),
                                      dir.filePath(QStringLiteral("copy.mdb")), nullptr, 0600);
    });
    const bool tools = !QStandardPaths::findExecutable(QStringLiteral("zip")).isEmpty() &&
                       !QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty();
    Figure zipTool, unzipTool;
    if (tools) {
        zipTool = timeIt([&] {
            QFile::remove(theirs);
            return runTool(QStringLiteral("zip"),
                           {QStringLiteral("-q"), QStringLiteral("-6"), QStringLiteral("-j"), theirs, database});
        });
        unzipTool = timeIt([&] {
            return freshOut() &&
                   runTool(QStringLiteral("unzip"), {QStringLiteral("-q"), ours, QStringLiteral("-d"), out});
        });
    }
    if (backup.best < 0 || restore.best < 0 || copy.best < 0 || (tools && (zipTool.best < 0 || unzipTool.best < 0)))
        return false;

    std::printf("N=%d: database %.1f MB, archive %.1f MB (zip -6: %.1f MB)\n", computers, megabytes,
                QFileInfo(ours).size() / 1048576.0, tools ? QFileInfo(theirs).size() / 1048576.0 : 0.0);
    std::printf("  backup  (ZipFiles) %.3f s, memory +%lld KB", backup.best,
                static_cast<long long>(backup.peakGrowthKb));
    if (tools)
        std::printf("; zip -6 %.3f s; ratio %.2f", zipTool.best, backup.best / zipTool.best);
    std::printf("\n  restore (UnzipAll) %.3f s, memory +%lld KB", restore.best,
                static_cast<long long>(restore.peakGrowthKb));
    if (tools)
        std::printf("; unzip %.3f s; ratio %.2f", unzipTool.best, restore.best / unzipTool.best);
    std::printf("\n  copy over the live file %.3f s, memory +%lld KB\n", copy.best,
                static_cast<long long>(copy.peakGrowthKb));
    std::fflush(stdout);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QList<int> sizes{10000};
    QStringList args = app.arguments().mid(1);
    QString keep;
    const qsizetype keepAt = args.indexOf(QStringLiteral("--keep"));
    if (keepAt >= 0 && keepAt + 1 < args.size()) {
        keep = args[keepAt + 1];
        args.remove(keepAt, 2);
    }
    if (args.contains(QStringLiteral("--smoke")))
        sizes = {20};
    else if (!args.isEmpty()) {
        sizes.clear();
        for (const QString& arg : args)
            sizes << arg.toInt();
    }
    for (int n : sizes) {
        if (!measure(n, keep)) {
            std::fprintf(stderr, "bench_backup: run of %d computers failed\n", n);
            return 1;
        }
    }
    return 0;
}
