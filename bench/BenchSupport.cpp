/*
 * Measures the baselines that the benchmarks compare the program with: wall and CPU clocks,
 * resident memory read from /proc, a plain SQLite copy of the inventory tables, and plain readers
 * of a folder of files. bareInsert reads each table into a TableRows while no clock runs, then
 * times only BEGIN, insertRows and COMMIT. bestBareInsert repeats that and keeps the smallest of
 * each figure. timeInChild starts this same executable with arguments that serveChildStep
 * recognises. The child's last stdout line, written by printChildFigure as three numbers, becomes
 * a figure in the parent.
 */
#include "BenchSupport.h"

#include "AppError.h"
#include "Database.h"
#include "InventorySchema.h"

#include <QByteArrayView>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QWidget>
#include <QWindow>
#include <cstdio>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Measures CPU time of the calling thread only. For example, 2 s and 500000000 ns give 2.5.
double threadCpuNow()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + now.tv_nsec / 1e9;
}

// Gives user plus system time in seconds. RUSAGE_SELF covers every thread of the process;
// RUSAGE_CHILDREN covers only children that have ended and been waited for. Microseconds are
// summed before scaling, so 0.4 s user plus 0.7 s system give 1.1 s even though the sum passes a
// million.
double usageSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// A "kB" line of /proc/self/status, in bytes.
qint64 statusBytes(const QByteArray& key)
{
    // Returns 0 when the file cannot be opened or the key is absent, so callers cannot tell a
    // failure from an empty reading.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        // The colon is part of the match, so only the exact key is taken. For example, "VmHWM:
        // 123456 kB" yields 123456 * 1024 = 126418944 bytes.
        if (line.startsWith(key + ':'))
            return line.mid(key.size() + 1).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return 0;
}

// The tables that inventoryRows counts and bareInsert copies, in this order. Each name is
// double-quoted where it goes into SQL.
const char* const kTables[] = {
    "Net",          "Personal",      "PC",       "OS",          "MSOffice",   "Input",         "Drives",
    "DrivesData",   "UninstallData", "ODBCData", "PrinterData", "DeviceData", "DeviceDisplay", "DeviceMotherBoard",
    "DeviceNetwork"};

// One table's rows as SQLite returned them: a cell per value, texts in one buffer.
struct TableRows
{
    // A cell keeps its storage class as SQLite reported it. Only the member matching `type`
    // carries a value.
    struct Cell
    {
        int type = SQLITE_NULL;
        sqlite3_int64 integer = 0; // also the text's offset in `texts`
        double real = 0;
        // Length of the text in bytes, without a terminator.
        int bytes = 0;
    };
    // Cells are stored row by row, `columns` per row, so column i of row r is cells[r * columns +
    // i].
    int columns = 0;
    std::vector<Cell> cells;
    // All texts are concatenated without separators. Cells locate their text by offset and length
    // instead of by pointer, so appending may move the buffer without invalidating earlier cells.
    std::string texts;
};

// OK, ROW and DONE all count as success, so one helper can wrap both prepare and step results. Any
// other code throws AppError carrying that code and the connection's latest message.
void check(sqlite3* db, int rc)
{
    if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE)
        throw AppError(rc, QString::fromUtf8(sqlite3_errmsg(db)));
}

TableRows readTable(sqlite3* db, const char* table)
{
    TableRows rows;
    sqlite3_stmt* select = nullptr;
    // SELECT * returns columns in table order, which insertRows relies on, since it binds by
    // position with no column list.
    check(db, sqlite3_prepare_v2(db, (std::string("SELECT * FROM \"") + table + '"').c_str(), -1, &select, nullptr));
    rows.columns = sqlite3_column_count(select);
    int rc = 0;
    while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
        for (int i = 0; i < rows.columns; ++i) {
            TableRows::Cell cell;
            cell.type = sqlite3_column_type(select, i);
            if (cell.type == SQLITE_INTEGER) {
                cell.integer = sqlite3_column_int64(select, i);
            } else if (cell.type == SQLITE_FLOAT) {
                cell.real = sqlite3_column_double(select, i);
            } else if (cell.type == SQLITE_TEXT) {
                // The offset is taken before the append, so it points at the first byte of this
                // text.
                cell.integer = sqlite3_int64(rows.texts.size());
                cell.bytes = sqlite3_column_bytes(select, i);
                rows.texts.append(reinterpret_cast<const char*>(sqlite3_column_text(select, i)), size_t(cell.bytes));
            }
            rows.cells.push_back(cell);
        }
    }
    // Finalizing comes before check, so the statement is released even when stepping stopped on an
    // error. check then judges the code that ended the loop.
    sqlite3_finalize(select);
    check(db, rc);
    return rows;
}

void insertRows(sqlite3* db, const char* table, const TableRows& rows)
{
    // For three columns this builds INSERT INTO "T" VALUES (?,?,?).
    std::string sql = std::string("INSERT INTO \"") + table + "\" VALUES (";
    for (int i = 0; i < rows.columns; ++i)
        sql += i == 0 ? "?" : ",?";
    sql += ')';
    sqlite3_stmt* insert = nullptr;
    check(db, sqlite3_prepare_v2(db, sql.c_str(), -1, &insert, nullptr));
    const size_t columns = size_t(rows.columns);
    // A table with no rows leaves `cells` empty, so the loop does not run.
    for (size_t row = 0; row < rows.cells.size(); row += columns) {
        for (size_t i = 0; i < columns; ++i) {
            const TableRows::Cell& cell = rows.cells[row + i];
            const int index = int(i) + 1;
            switch (cell.type) {
            case SQLITE_INTEGER:
                sqlite3_bind_int64(insert, index, cell.integer);
                break;
            case SQLITE_FLOAT:
                sqlite3_bind_double(insert, index, cell.real);
                break;
            case SQLITE_TEXT:
                // SQLITE_STATIC makes SQLite use the bytes without copying them, so `rows.texts`
                // must stay unchanged until the step. The caller holds `rows` for the whole call.
                sqlite3_bind_text(insert, index, rows.texts.data() + cell.integer, cell.bytes, SQLITE_STATIC);
                break;
            default:
                sqlite3_bind_null(insert, index);
            }
        }
        const int rc = sqlite3_step(insert);
        // The statement is finalized before check throws, so a failed row does not leak it.
        if (rc != SQLITE_DONE) {
            sqlite3_finalize(insert);
            check(db, rc);
        }
        // Resetting makes the statement steppable again. Every parameter is rebound for the next
        // row.
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
}

} // namespace

double processCpuNow()
{
    return usageSeconds(RUSAGE_SELF);
}

double childrenCpuNow()
{
    return usageSeconds(RUSAGE_CHILDREN);
}

qint64 peakResidentBytes()
{
    // VmHWM is the peak and VmRSS the current size; both are 0 when /proc cannot be read.
    return statusBytes("VmHWM");
}

qint64 residentBytes()
{
    return statusBytes("VmRSS");
}

// The figures are differences from these starting values. cpu() must be read on the thread that
// built the watch, since each thread has its own CPU clock.
Stopwatch::Stopwatch() : m_cpu(threadCpuNow()), m_processCpu(processCpuNow())
{
    m_wall.start();
}

double Stopwatch::cpu() const
{
    return threadCpuNow() - m_cpu;
}

double Stopwatch::processCpu() const
{
    return processCpuNow() - m_processCpu;
}

// Each minimum is kept on its own, so the best wall time and the best CPU time may come from
// different runs. The 1e9 starting values mean the first run always replaces them.
void Seconds::keepBest(double wallSeconds, double cpuSeconds, double processCpuSeconds)
{
    wall = std::min(wall, wallSeconds);
    cpu = std::min(cpu, cpuSeconds);
    processCpu = std::min(processCpu, processCpuSeconds);
}

// For processCpu 1.5 and cpu 1.25 this gives "CPU of all threads 1.500 s, of the calling thread
// 1.250 s".
QByteArray Seconds::cpuText() const
{
    return QByteArray("CPU of all threads ") + QByteArray::number(processCpu, 'f', 3) + " s, of the calling thread " +
           QByteArray::number(cpu, 'f', 3) + " s";
}

qint64 inventoryRows(const QString& path)
{
    Database db;
    db.open(path);
    qint64 rows = 0;
    // Sums count(*) over every table in kTables.
    for (const char* table : kTables)
        rows += db.scalar(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(QLatin1StringView(table))).toLongLong();
    return rows;
}

Seconds bareInsert(const QString& source, const QString& target)
{
    Database from;
    from.open(source);
    // The rows are read once: a small cache, so that the insert's cache finds the memory the last
    // cache freed, as the import's does.
    const SmallPageCache reading(from);
    // The schema is created before opening. The target must not hold a previous run, which is why
    // bestBareInsert and bareInsertInChild remove it.
    InventorySchema::createDatabase(target);
    Database to;
    to.open(target);
    sqlite3* db = to.handle();

    double wall = 0;
    double cpu = 0;
    // Wall and thread CPU time of each timed piece are summed. The readTable calls between pieces
    // are therefore left out of the figure.
    auto timed = [&](auto work) {
        const Stopwatch watch;
        work();
        wall += watch.wall();
        cpu += watch.cpu();
    };
    timed([&] { check(db, sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr)); });
    for (const char* table : kTables) {
        const TableRows rows = readTable(from.handle(), table);
        timed([&] { insertRows(db, table, rows); });
    }
    timed([&] { check(db, sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr)); });
    Seconds result;
    // One thread does all of it.
    result.keepBest(wall, cpu, cpu);
    return result;
}

Seconds bestBareInsert(const QString& source, const QString& target, int runs)
{
    Seconds best;
    // With runs of 0 or less, every figure stays at 1e9.
    for (int run = 0; run < runs; ++run) {
        best.keepBest(bareInsert(source, target));
        QFile::remove(target);
    }
    return best;
}

bool timeInChild(const QStringList& arguments, Seconds& best)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Runs this program's own executable. The child's stderr passes through to ours while its
    // stdout is captured, and the wait has no time limit.
    child.start(QCoreApplication::applicationFilePath(), arguments);
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return false;
    // Only the last line of the trimmed output counts, split on single spaces. Any earlier lines
    // the child prints are ignored.
    const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split('\n').last().split(' ');
    if (figures.size() != 3)
        return false;
    best.keepBest(figures[0].toDouble(), figures[1].toDouble(), figures[2].toDouble());
    return true;
}

void printChildFigure(const Seconds& figure)
{
    // Flushed at once so the line reaches the pipe that timeInChild reads.
    std::printf("%.6f %.6f %.6f\n", figure.wall, figure.cpu, figure.processCpu);
    std::fflush(stdout);
}

bool bareInsertInChild(const QString& source, const QString& target, Seconds& best)
{
    // Removing the target both before and after means the child always creates a fresh database
    // and no copy is left behind.
    QFile::remove(target);
    const bool done = timeInChild({QStringLiteral("--bare-insert"), source, target}, best);
    QFile::remove(target);
    return done;
}

int serveChildStep(int argc, char** argv)
{
    // Expects argv[1] as the flag, argv[2] as the source and argv[3] as the target, so argc must
    // be exactly 4.
    if (argc != 4 || QByteArrayView(argv[1]) != "--bare-insert")
        return -1;
    QCoreApplication app(argc, argv);
    printChildFigure(bareInsert(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3])));
    return 0;
}

Seconds catSeconds(const QStringList& files)
{
    QProcess cat;
    cat.setStandardOutputFile(QProcess::nullDevice());
    // The children's CPU time is read before cat starts and again after waitForFinished has reaped
    // it, so the difference includes cat's time.
    const double childCpu = childrenCpuNow();
    const Stopwatch watch;
    // "--" keeps a file name starting with '-' from being read as an option.
    cat.start(QStringLiteral("cat"), QStringList{QStringLiteral("--")} + files);
    if (!cat.waitForFinished(-1) || cat.exitStatus() != QProcess::NormalExit || cat.exitCode() != 0)
        throw AppError(1, QStringLiteral("cat failed: %1").arg(cat.errorString()));
    const double wall = watch.wall();
    const double cpu = childrenCpuNow() - childCpu;
    Seconds result;
    result.keepBest(wall, cpu, cpu);
    return result;
}

Seconds plainReadSeconds(const QString& folder)
{
    const QByteArray path = QFile::encodeName(folder);
    std::vector<char> buffer;
    const Stopwatch watch;
    DIR* listing = ::opendir(path.constData());
    if (!listing)
        throw AppError(1, QStringLiteral("cannot list %1").arg(folder));
    // The timed span includes listing, opening and stat, not just reading. Any entry that cannot
    // be opened or stat'ed throws.
    while (const dirent* entry = ::readdir(listing)) {
        const int fd = ::openat(::dirfd(listing), entry->d_name, O_RDONLY | O_CLOEXEC);
        struct stat info
        {
        };
        if (fd < 0 || ::fstat(fd, &info) != 0)
            throw AppError(1, QStringLiteral("cannot read %1").arg(QString::fromLocal8Bit(entry->d_name)));
        // Only files, as the import reads: not "." and "..", whatever type the listing gives them.
        if (!S_ISREG(info.st_mode)) {
            ::close(fd);
            continue;
        }
        // One buffer is reused, resized to each file. The read loop stops quietly at end of file
        // or on an error.
        buffer.resize(size_t(info.st_size));
        size_t done = 0;
        while (done < buffer.size()) {
            const ssize_t got = ::read(fd, buffer.data() + done, buffer.size() - done);
            if (got <= 0)
                break;
            done += size_t(got);
        }
        ::close(fd);
    }
    ::closedir(listing);
    Seconds result;
    result.keepBest(watch);
    return result;
}

QList<int> computerCounts(const QStringList& args, const QList<int>& defaults)
{
    // --smoke overrides every other argument. Other arguments go through toInt, so {"100", "1000"}
    // gives {100, 1000} and text that is not a number gives 0.
    if (args.contains(QStringLiteral("--smoke")))
        return {20};
    if (args.isEmpty())
        return defaults;
    QList<int> counts;
    for (const QString& arg : args)
        counts << arg.toInt();
    return counts;
}

void showExposed(QWidget& window)
{
    window.show();
    QDeadlineTimer exposed(10000);
    // Events run in 10 ms slices. windowHandle can be null until the window exists natively. After
    // 10 s the function returns even if the window was never exposed, and it reports nothing.
    while (!(window.windowHandle() && window.windowHandle()->isExposed()) && !exposed.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}
