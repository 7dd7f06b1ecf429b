#include "CommandStates.h"

#include "AppError.h"

#include <QtGlobal>

QString toolbarItem(const QString& key)
{
    return QStringLiteral("tbToolBar:") + key;
}

void applyCommandStates(CommandStateTarget& target, const std::vector<CommandState>& states)
{
    try {
        for (const CommandState& state : states)
            target.setCommandEnabled(state.item, state.enabled);
    } catch (const AppError& error) {
        // As the menu procedures do: stop quietly, leaving the remaining items as they were.
        Q_ASSERT_X(false, "applyCommandStates", qPrintable(error.description()));
    }
}
