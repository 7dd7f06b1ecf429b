#include "ToolCommands.h"

ToolCommands::ToolCommands(Workspace& workspace) : m_workspace(workspace) {}
