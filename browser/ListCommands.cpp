#include "ListCommands.h"

ListCommands::ListCommands(Workspace& workspace) : m_workspace(workspace) {}
