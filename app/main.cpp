#include "ConsoleRun.h"
#include "ModalWindowGuard.h"
#include "QtUi.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr const char* NoDisplay = "vandadmin needs a graphical display: DISPLAY or WAYLAND_DISPLAY must name one that "
                                  "it can open.\n";

// Qt ends a program whose display it cannot open with an abort and advice to reinstall; say what is
// missing instead and end with a plain error code.
void failWithoutDisplay(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    std::fprintf(stderr, "%s\n", qPrintable(message));
    if (type == QtFatalMsg) {
        std::fputs(NoDisplay, stderr);
        std::_Exit(1);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        std::fputs(NoDisplay, stderr);
        return 1;
    }
    const QtMessageHandler defaultHandler = qInstallMessageHandler(failWithoutDisplay);
    QApplication app(argc, argv);
    qInstallMessageHandler(defaultHandler);
    const ModalWindowGuard modalWindows;
    QtUi ui;
    Ui::install(&ui);
    return runConsole(app.arguments().mid(1));
}
