#include "AdminCommands.h"

AdminCommands::AdminCommands(Workspace& workspace) : m_workspace(workspace) {}
