#include "LocalProcess.h"

#include <QCoreApplication>
#include <QProcess>

bool LocalProcess::runAndWait(const QString& program, int pollMs)
{
    QProcess process;
    process.setProgram(program);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start();
    if (!process.waitForStarted())
        return false;
    // The state, not an exit code, tells whether it still runs.
    while (process.state() != QProcess::NotRunning) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        process.waitForFinished(pollMs);
    }
    return true;
}
