// Import speed against a bare SQLite insert of the same rows: bench_import [--smoke] [N ...]
#include "Database.h"
#include "InfoFileGenerator.h"
#include "InventorySchema.h"
#include "QtUi.h"
#include "cQelImport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// Message boxes go to the error stream: the benchmark runs without a display.
class SilentUi : public QtUi
{
public:
    int msgBox(const QString& text, int, const QString& title) override
    {
        std::fprintf(stderr, "message: %s: %s\n", qPrintable(title), qPrintable(text));
        return Ok;
    }
};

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
double bareInsertSeconds(const QString& path, const std::vector<TableRows>& all)
{
    InventorySchema::createDatabase(path);
    Database db;
    db.open(path);
    QElapsedTimer timer;
    timer.start();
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
    return timer.nsecsElapsed() / 1e9;
}

bool measure(int computers)
{
    QTemporaryDir dir;
    const QString inf = dir.filePath(QStringLiteral("INF"));
    if (!InfoFileGenerator(42).writeFolder(inf, computers))
        return false;
    const QString path = dir.filePath(QStringLiteral("bench.mdb"));
    InventorySchema::createDatabase(path);
    Database db;
    db.open(path);

    bool cancel = false;
    QElapsedTimer timer;
    timer.start();
    if (!cQelImport(db, ImportTimeFrame{0, 0}).ImportInfData(inf, QString(), cancel))
        return false;
    const double importSeconds = timer.nsecsElapsed() / 1e9;

    timer.restart();
    if (!cQelImport(db, ImportTimeFrame{1, 30}).ImportInfData(inf, QString(), cancel))
        return false;
    const double unchangedSeconds = timer.nsecsElapsed() / 1e9;

    const std::vector<TableRows> all = readAll(db);
    qint64 rows = 0;
    for (const TableRows& t : all)
        rows += qint64(t.rows.size());
    const double bareSeconds = bareInsertSeconds(dir.filePath(QStringLiteral("bare.mdb")), all);
    const int files = computers * 2;
    std::printf("N=%d: %d files, %lld rows; import %.3f s (%.0f files/s, %.0f rows/s); bare insert %.3f s; "
                "ratio %.2f; unchanged run %.3f s (%.1f us/file)\n",
                computers, files, static_cast<long long>(rows), importSeconds, files / importSeconds,
                rows / importSeconds, bareSeconds, importSeconds / bareSeconds, unchangedSeconds,
                unchangedSeconds / files * 1e6);
    std::fflush(stdout);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    SilentUi ui;
    Ui::install(&ui);
    QList<int> sizes{500, 2000};
    const QStringList args = app.arguments().mid(1);
    if (args.contains(QStringLiteral("--smoke")))
        sizes = {20};
    else if (!args.isEmpty()) {
        sizes.clear();
        for (const QString& arg : args)
            sizes << arg.toInt();
    }
    for (int n : sizes) {
        if (!measure(n)) {
            std::fprintf(stderr, "bench_import: run of %d computers failed\n", n);
            return 1;
        }
    }
    return 0;
}
