#include "QueryTimeLimit.h"

#include "Database.h"

#include <sqlite3.h>

namespace {
// Virtual machine steps between two looks at the clock: a microsecond or so of work.
constexpr int stepsBetweenChecks = 100;
} // namespace

QueryTimeLimit::QueryTimeLimit(Database& db, std::chrono::milliseconds limit) : m_db(db), m_deadline(limit)
{
    if (m_db.handle())
        sqlite3_progress_handler(m_db.handle(), stepsBetweenChecks, &QueryTimeLimit::onProgress, this);
}

QueryTimeLimit::~QueryTimeLimit()
{
    if (m_db.handle())
        sqlite3_progress_handler(m_db.handle(), 0, nullptr, nullptr);
}

int QueryTimeLimit::onProgress(void* self)
{
    return static_cast<const QueryTimeLimit*>(self)->expired() ? 1 : 0;
}
