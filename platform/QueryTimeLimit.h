#pragma once

#include <QDeadlineTimer>
#include <chrono>

class Database;

// While it lives, every statement on the connection stops once the time is up: it fails with
// SQLite's "interrupted" (SQLITE_INTERRUPT). Bounds work on data from outside, which may hold a
// view that never ends or a file too large to check in reasonable time.
class QueryTimeLimit
{
public:
    QueryTimeLimit(Database& db, std::chrono::milliseconds limit);
    ~QueryTimeLimit();
    QueryTimeLimit(const QueryTimeLimit&) = delete;
    QueryTimeLimit& operator=(const QueryTimeLimit&) = delete;

    // Whether the time ran out (a statement may have been stopped).
    bool expired() const { return m_deadline.hasExpired(); }

private:
    static int onProgress(void* self);

    Database& m_db;
    QDeadlineTimer m_deadline;
};
