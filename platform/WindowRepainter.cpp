/*
 * Throttles event processing. isDue measures the time since the last repaintNow against
 * IntervalMs, and keepUp calls repaintNow only when it is due.
 */
#include "WindowRepainter.h"

#include <QCoreApplication>

bool WindowRepainter::isDue() const
{
    return !m_sinceRepaint.isValid() || m_sinceRepaint.hasExpired(IntervalMs);
}

void WindowRepainter::repaintNow()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    m_sinceRepaint.start();
}

void WindowRepainter::keepUp()
{
    if (isDue())
        repaintNow();
}
