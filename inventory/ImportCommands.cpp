#include "ImportCommands.h"

ImportCommands::ImportCommands(DbSession& session) : m_session(session) {}
