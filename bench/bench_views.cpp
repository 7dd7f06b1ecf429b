// Filling the list with "Installed Software" of all computers against the bare query of the same
// rows, a click on "ALL", and copy and CSV export of the filled list against a plain buffered write
// of the same text: bench_views [--smoke] [N]
#include "CategoryViews.h"
#include "CommandStates.h"
#include "DatabaseFileChooser.h"
#include "DbSession.h"
#include "DbSessionView.h"
#include "InfoFileGenerator.h"
#include "InventorySchema.h"
#include "ListExport.h"
#include "ListView.h"
#include "ListViewTable.h"
#include "ProgressDisplay.h"
#include "cQelImport.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace {

// The main window as the session and the views see it: does nothing.
class Frame : public DbSessionView, public DatabaseFileChooser, public ProgressDisplay, public CommandStateTarget
{
public:
    void setCommandEnabled(const QString&, bool) override {}
    void setCommandChecked(const QString&, bool) override {}
    void setStatusText(const QString&) override {}
    QString statusText() const override { return {}; }
    void setProgressMaximum(int) override {}
    void setProgressValue(int) override {}
    void OpenQelDatabase() override {}
    void clearTreeAndList() override {}
    void mnuConfig_Click(int) override {}
    int16_t showConf() const override { return 1; }
    QString ShowOpen(const QString&, const QString&, const QString&, const QString&) override { return {}; }
};

qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * sysconf(_SC_PAGESIZE) : 0;
}

double seconds(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

// This thread's CPU time: on a shared machine it leaves out the waits that make wall times noisy.
double cpuNow()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + now.tv_nsec / 1e9;
}

bool measure(int computers, int runs)
{
    QTemporaryDir dir;
    const QString inf = dir.filePath(QStringLiteral("INF"));
    if (!InfoFileGenerator(42).writeFolder(inf, computers))
        return false;
    Frame frame;
    DbSession session(frame, frame, frame, frame, dir.path());
    const QString path = dir.filePath(QStringLiteral("bench.mdb"));
    InventorySchema::createDatabase(path);
    session.DbConnection.open(path);
    bool cancel = false;
    if (!cQelImport(session.DbConnection, ImportTimeFrame{0, 0}).ImportInfData(inf, QString(), cancel))
        return false;

    // The bare query: every row stepped, every column read as text.
    double bare = 1e9, bareCpu = 1e9;
    qint64 rows = 0, textBytes = 0;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        const double cpu = cpuNow();
        Statement query(session.DbConnection, QStringLiteral("SELECT * FROM UninstallData WHERE ConfID=1"));
        qint64 count = 0, bytes = 0;
        while (query.step()) {
            ++count;
            for (int column = 0; column < 4; ++column)
                bytes += query.rawText(column).size();
        }
        bare = std::min(bare, seconds(timer));
        bareCpu = std::min(bareCpu, cpuNow() - cpu);
        rows = count;
        textBytes = bytes;
    }
    // What the list shows of them: the name, the program and its uninstall string as UTF-8.
    qint64 shownBytes = 0;
    {
        Statement query(session.DbConnection, QStringLiteral("SELECT sum(length(CAST(COMPUTERNAME AS BLOB)) + "
                                                             "length(CAST(ifnull([Program Name], 'n/a') AS BLOB)) + "
                                                             "length(CAST(ifnull([Uninstall String], 'n/a') AS BLOB))) "
                                                             "FROM UninstallData WHERE ConfID=1"));
        if (query.step())
            shownBytes = query.value(0).toLongLong();
    }

    ListView list;
    const QString importDir = inf;
    CategoryViews views(session, list, frame, importDir);
    double fill = 1e9, fillCpu = 1e9;
    qint64 modelBytes = 0, residentGrowth = 0;
    for (int run = 0; run < runs; ++run) {
        list.clearItems();
        list.clearColumns();
        const qint64 before = residentBytes();
        QElapsedTimer timer;
        timer.start();
        const double cpu = cpuNow();
        views.Get_UNI_All(1);
        fill = std::min(fill, seconds(timer));
        fillCpu = std::min(fillCpu, cpuNow() - cpu);
        modelBytes = list.model()->memoryUsed();
        residentGrowth = residentBytes() - before;
    }
    if (list.count() != rows) {
        std::fprintf(stderr, "bench_views: the list holds %d rows, the query %lld\n", list.count(), (long long)rows);
        return false;
    }
    const qint64 keyBytes = [&] {
        qint64 bytes = 0;
        for (int row = 0; row < list.count(); ++row)
            bytes += list.model()->key(row).toUtf8().size();
        return bytes;
    }();

    double users = 1e9;
    for (int run = 0; run < runs; ++run) {
        list.clearItems();
        list.clearColumns();
        QElapsedTimer timer;
        timer.start();
        views.DisplayUsers();
        users = std::min(users, seconds(timer));
    }

    // Copy and export of the filled list.
    const int userRows = list.count();
    views.Get_UNI_All(1);
    const ListViewTable table(list);
    const ListExport exporter(table, {});
    const QString csvPath = dir.filePath(QStringLiteral("list.csv"));
    const QString plainPath = dir.filePath(QStringLiteral("plain.csv"));
    double copy = 1e9, exportTime = 1e9, plain = 1e9;
    qint64 copyGrowth = 0, exportGrowth = 0, csvBytes = 0, copyChars = 0;
    for (int run = 0; run < runs; ++run) {
        const qint64 before = residentBytes();
        QElapsedTimer timer;
        timer.start();
        {
            const QString text = exporter.clipboardText();
            QGuiApplication::clipboard()->setText(text);
            copyChars = text.size();
            copyGrowth = std::max(copyGrowth, residentBytes() - before);
        }
        QGuiApplication::clipboard()->clear();
        copy = std::min(copy, seconds(timer));

        const qint64 beforeExport = residentBytes();
        timer.restart();
        exporter.exportCsv(csvPath);
        exportTime = std::min(exportTime, seconds(timer));
        exportGrowth = std::max(exportGrowth, residentBytes() - beforeExport);
        csvBytes = QFileInfo(csvPath).size();

        // The same bytes through a plain buffered write.
        QByteArray same;
        {
            QFile file(csvPath);
            file.open(QIODevice::ReadOnly);
            same = file.readAll();
        }
        timer.restart();
        if (FILE* out = std::fopen(plainPath.toLocal8Bit().constData(), "wb")) {
            std::fwrite(same.constData(), 1, size_t(same.size()), out);
            std::fclose(out);
        }
        plain = std::min(plain, seconds(timer));
    }

    std::printf("N=%d computers, %lld software rows: bare query %.3f s (CPU %.3f s); list fill %.3f s (CPU %.3f s); "
                "ratio %.2f (CPU %.2f)\n",
                computers, (long long)rows, bare, bareCpu, fill, fillCpu, fill / bare, fillCpu / bareCpu);
    std::printf("  text shown %.1f MB (+ keys %.1f MB; all columns read %.1f MB); list model %.1f MB "
                "(ratio %.2f to the text shown, %.2f with keys); resident growth of the first fill %.1f MB\n",
                shownBytes / 1e6, keyBytes / 1e6, textBytes / 1e6, modelBytes / 1e6, double(modelBytes) / shownBytes,
                double(modelBytes) / (shownBytes + keyBytes), residentGrowth / 1e6);
    std::printf("  click on ALL (%d computers with marker lookups): %.3f s\n", userRows, users);
    std::printf("  export of %d rows: %.1f MB CSV in %.3f s (%.1f MB/s); plain buffered write of the same bytes "
                "%.3f s (%.1f MB/s); ratio %.2f; resident growth %.1f MB\n",
                list.count(), csvBytes / 1e6, exportTime, csvBytes / 1e6 / exportTime, plain, csvBytes / 1e6 / plain,
                exportTime / plain, exportGrowth / 1e6);
    std::printf("  copy of %d rows: %.1f M characters (%.1f MB as UTF-16) in %.3f s (%.1f MB/s of text); "
                "resident growth %.1f MB (ratio %.2f to the text)\n",
                list.count(), copyChars / 1e6, copyChars * 2 / 1e6, copy, csvBytes / 1e6 / copy, copyGrowth / 1e6,
                double(copyGrowth) / double(std::max<qint64>(1, copyChars * 2)));
    std::fflush(stdout);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    int computers = 10000;
    int runs = 3;
    if (args.contains(QStringLiteral("--smoke"))) {
        computers = 20;
        runs = 1;
    } else if (!args.isEmpty()) {
        computers = args.first().toInt();
    }
    if (!measure(computers, runs)) {
        std::fprintf(stderr, "bench_views: run of %d computers failed\n", computers);
        return 1;
    }
    return 0;
}
