/*
 * Builds ComputerTarget values for the three scopes and shows a machine command's failure after
 * clearing the busy state.
 */
#include "ComputerTarget.h"

#include "AppError.h"
#include "Ui.h"

ComputerTarget ComputerTarget::one(const QString& computerName)
{
    ComputerTarget target;
    target.scope = Scope::One;
    target.name = computerName;
    return target;
}

ComputerTarget ComputerTarget::all()
{
    // A default-constructed target already has Scope::All and no names.
    return {};
}

ComputerTarget ComputerTarget::rows(const QStringList& selectedTexts)
{
    ComputerTarget target;
    target.scope = Scope::Rows;
    QString last;
    for (const QString& text : selectedTexts) {
        // Only neighbours are compared: ["A","A","B","A"] gives A, B, A.
        if (text == last)
            continue;
        target.names << text;
        last = text;
    }
    return target;
}

void showCommandError(const AppError& error)
{
    Ui& ui = Ui::current();
    // Busy is cleared first so that it does not outlast the failed command while its error box is
    // shown.
    ui.setBusy(false);
    ui.errorBox(error);
}
