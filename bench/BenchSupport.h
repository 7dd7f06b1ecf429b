#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QStringList>

// Wall time and this thread's CPU time; the CPU time leaves out waiting for the disk, which makes
// single runs noisy on shared machines.
class Stopwatch
{
public:
    Stopwatch();
    double wall() const { return m_wall.nsecsElapsed() / 1e9; }
    double cpu() const;

private:
    QElapsedTimer m_wall;
    double m_cpu = 0;
};

// The best of a few runs: disk flushes and neighbours make single runs noisy.
struct Seconds
{
    double wall = 1e9;
    double cpu = 1e9;
    void keepBest(double wallSeconds, double cpuSeconds);
    void keepBest(const Stopwatch& watch) { keepBest(watch.wall(), watch.cpu()); }
};

// Rows of the inventory tables of the database at `path`.
qint64 inventoryRows(const QString& path);

// The anchor of the import: every row of the inventory tables of `source` inserted into a new
// inventory database at `target` through SQLite's C API, opened as the console opens a database
// (same flags and pragmas, same schema and indexes): one prepared INSERT per table,
// sqlite3_bind_int64/double/text on the values as stored, one transaction. Rows are read into
// memory a table at a time with the clock stopped; the figure (of one run) is the binding, stepping
// and commit.
Seconds bareInsert(const QString& source, const QString& target);
// The best of `runs` bare inserts into `target`, which is removed after each.
Seconds bestBareInsert(const QString& source, const QString& target, int runs);

// Wall time of `cat` reading `files` into /dev/null in one process: the anchor of reading files.
double catSeconds(const QStringList& files);
