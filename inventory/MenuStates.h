#pragma once

#include "CommandStates.h"

// The two menu and toolbar states of the console: no database open, and a database open. Each
// sets exactly these items, in this order, and nothing else.
namespace MenuStates {
const std::vector<CommandState>& noDatabase();   // DisableMenus
const std::vector<CommandState>& databaseOpen(); // EnableMenus
} // namespace MenuStates
