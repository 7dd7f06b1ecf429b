/*
 * Sorts an AppError by the primary SQLite result code in the low byte of its number, and builds
 * the error for stopped work.
 */
#include "AppError.h"

#include <sqlite3.h>

namespace {
int primaryCode(int number)
{
    // An extended code such as SQLITE_IOERR_READ (266) masks to 10, SQLITE_IOERR.
    return number & 0xff;
}
} // namespace

bool AppError::isInterrupted() const
{
    return primaryCode(m_number) == SQLITE_INTERRUPT;
}

bool AppError::isTooBig() const
{
    return primaryCode(m_number) == SQLITE_TOOBIG;
}

bool AppError::isNotAuthorized() const
{
    return primaryCode(m_number) == SQLITE_AUTH;
}

AppError AppError::interrupted()
{
    return AppError(SQLITE_INTERRUPT, QStringLiteral("interrupted"));
}
