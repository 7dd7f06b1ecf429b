#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

// Wall time, this thread's CPU time and the CPU time of every thread of the process. The CPU times
// leave out waiting for the disk, which makes single runs noisy on shared machines; the process's
// shows the work of helper threads, which the calling thread's does not.
class Stopwatch
{
public:
    Stopwatch();
    double wall() const { return m_wall.nsecsElapsed() / 1e9; }
    double cpu() const;
    double processCpu() const;

private:
    QElapsedTimer m_wall;
    double m_cpu = 0;
    double m_processCpu = 0;
};

// The best of a few runs: disk flushes and neighbours make single runs noisy.
struct Seconds
{
    double wall = 1e9;
    double cpu = 1e9;        // the calling thread
    double processCpu = 1e9; // every thread
    void keepBest(double wallSeconds, double cpuSeconds, double processCpuSeconds);
    void keepBest(const Stopwatch& watch) { keepBest(watch.wall(), watch.cpu(), watch.processCpu()); }
    void keepBest(const Seconds& run) { keepBest(run.wall, run.cpu, run.processCpu); }
    // "CPU 1.234 s (calling thread 1.000 s)"
    QByteArray cpuText() const;
};

// The computer counts a benchmark runs: those given on its command line, 20 with --smoke, else `defaults`.
QList<int> computerCounts(const QStringList& args, const QList<int>& defaults);

// CPU time of every thread of this process, and of its children that have ended.
double processCpuNow();
double childrenCpuNow();
// The peak resident memory of this process so far, from the kernel.
qint64 peakResidentBytes();
qint64 residentBytes();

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

// A figure taken in a child process of this benchmark started for it, which has done nothing else
// before the step it times: a first time as a person meets it, with fresh memory and nothing warm.
// `arguments` name the step; the child times it and prints its figure with printChildFigure. Keeps the
// best in `best`; false when the child failed.
bool timeInChild(const QStringList& arguments, Seconds& best);
void printChildFigure(const Seconds& figure);
// The bare insert of `source`'s rows into a new `target` in a child process, as a user's tool runs it.
bool bareInsertInChild(const QString& source, const QString& target, Seconds& best);
// Serves the steps that the functions above start in a child of every benchmark (the bare insert):
// the child's exit code, or -1 when `argv` names none of them.
int serveChildStep(int argc, char** argv);

// `cat` reading `files` into /dev/null in one process: the anchor of reading files. Its CPU time is
// the child's.
Seconds catSeconds(const QStringList& files);
// One thread listing `folder` and reading each of its files whole into a buffer, the plainest reader
// of a folder's files: like the import, it finds the files it reads.
Seconds plainReadSeconds(const QString& folder);

// Shows `window` and waits, up to 10 s, until the platform has put it on the screen.
void showExposed(QWidget& window);
