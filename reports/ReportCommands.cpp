#include "ReportCommands.h"

ReportCommands::ReportCommands(Workspace& workspace) : m_workspace(workspace) {}
