#pragma once

#include "CommandStates.h"

// The machine actions offered for the kind of tree node shown. `setting` true disables the tree
// menu's and menu bar's machine actions, false enables them; `rMenu` enables or disables those of
// the list menu and the toolbar's Delete button, which ends as `rMenu` says.
std::vector<CommandState> flagPopupStates(bool setting, bool rMenu);
void applyFlagPopup(CommandStateTarget& target, bool setting, bool rMenu);
