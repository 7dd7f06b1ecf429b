#include "LocalProcess.h"

#include "WindowRepainter.h"

#include <QProcess>

bool LocalProcess::runAndWait(const QString& program, int pollMs)
{
    QProcess process;
    process.setProgram(program);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start();
    if (!process.waitForStarted())
        return false;
    WindowRepainter repainter;
    // The state, not an exit code, tells whether it still runs.
    while (process.state() != QProcess::NotRunning) {
        repainter.repaintNow();
        process.waitForFinished(pollMs);
    }
    return true;
}
