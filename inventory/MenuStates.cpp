/*
 * Gives the enabled state of each menu and toolbar command in two states of the program, with no
 * database open and with one open, from a single table holding both columns. table() turns the
 * rows into CommandState entries, taking one column; noDatabase() and databaseOpen() each build
 * their list once and return that same list on every later call.
 */
#include "MenuStates.h"

namespace {

// Item, and whether it is enabled while no database is open. The open state inverts every item
// except the four top menus that stay enabled in both.
struct Row
{
    const char* item;
    bool noDatabase;
    bool databaseOpen;
};

// Each row yields one state, in this order, so a name listed twice yields two states.
const Row rows[] = {
    {"mnuFile", true, true},
    {"mnuSelectDatabase", true, false},
    {"mnuNewDatabase", true, false},
    {"mnuCloseDatabase", false, true},
    {"mnuImport", false, true},
    {"mnuQuickImport", false, true},
    {"tbToolBar:Import", false, true},
    {"mnuExport", false, true},
    {"mnuEdit", false, true},
    {"mnuView", true, true},
    {"mnuShow", false, true},
    {"mnuViewRefresh", false, true},
    {"MNUReport", false, true},
    {"mnuHelp", true, true},
    {"mnuBackup", false, true},
    {"mnuTools", false, true},
    {"tbToolBar:ConfID0", false, true},
    {"tbToolBar:ConfID1", false, true},
    {"mnuPopRRemove", false, true},
    {"mnuPopRDelete", false, true},
    {"mnuPopRCopy", false, true},
    {"mnuPopRShow", false, true},
    {"mnuPopRRefresh", false, true},
    {"mnuPopRExport", false, true},
    {"mnuPopRImport", false, true},
    {"mnuPopRUnPersonal", false, true},
    {"mnuPopRPersonal", false, true},
    {"mnuRemove", false, true},
    {"mnuPopDelete", false, true},
    {"mnuPopCopy", false, true},
    {"mnuPopShow", false, true},
    {"mnuPopRefresh", false, true},
    {"mnuExport", false, true},
    {"mnuImport", false, true},
    {"mnuPopPersonal(0)", false, true},
    {"mnuPopPersonal(1)", false, true},
    {"mnuPopProperties", false, true},
    {"mnuPopFullExport", false, true},
    {"mnuPopTxtlExport", false, true},
    {"tbToolBar:Copy", false, true},
    {"tbToolBar:Delete", false, true},
};

std::vector<CommandState> table(bool open)
{
    std::vector<CommandState> states;
    // The names are plain ASCII, so reading them as Latin-1 keeps them as written.
    for (const Row& row : rows)
        states.push_back({QString::fromLatin1(row.item), open ? row.databaseOpen : row.noDatabase});
    return states;
}

} // namespace

const std::vector<CommandState>& MenuStates::noDatabase()
{
    // The language builds this local static once, on the first call, even across threads; the
    // returned reference stays valid until the program ends.
    static const std::vector<CommandState> states = table(false);
    return states;
}

const std::vector<CommandState>& MenuStates::databaseOpen()
{
    // Built the same way as for noDatabase, but from the open-database column.
    static const std::vector<CommandState> states = table(true);
    return states;
}
