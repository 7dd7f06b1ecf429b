#include "CommandStates.h"

#include <exception>

QString toolbarItem(const QString& key)
{
    return QStringLiteral("tbToolBar:") + key;
}

void applyCommandStates(CommandStateTarget& target, const std::vector<CommandState>& states)
{
    try {
        for (const CommandState& state : states)
            target.setCommandEnabled(state.item, state.enabled);
    } catch (const std::exception&) {
        // As the menu procedures do: stop quietly, leaving the remaining items as they were.
    }
}
