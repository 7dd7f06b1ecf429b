/*
 * Builds the enabled state of each machine command for a tree node and pushes it to a target. With
 * `setting` true, only tree rows marked whenSetting are enabled; with it false, all of them are.
 * The list rows all follow `rMenu`. "tbToolBar:Delete" is in both tables, and its list entry comes
 * later, so `rMenu` decides its final state.
 */
#include "FlagPopup.h"

namespace {
struct Row
{
    const char* item;
    bool whenSetting; // state for `setting` true; false enables every item
};

const Row treeRows[] = {
    {"mnuPopPersonal(0)", false}, {"mnuPopPersonal(1)", false}, {"mnuPopFullExport", false},
    {"mnuExport", false},         {"mnuPopRefresh", true},      {"mnuPopShow", true},
    {"mnuPopCopy", true},         {"tbToolBar:Copy", true},     {"mnuCopy", true},
    {"mnuPopDelete", false},      {"tbToolBar:Delete", false},  {"mnuFileDelete", false},
    {"mnuRemove", false},         {"mnuFileRemoveComp", false}, {"mnuPopProperties", false},
    {"tbToolBar:Props", false},   {"mnuProperties", false},
};

const char* const listRows[] = {"mnuPopRPersonal", "mnuPopRUnPersonal", "mnuPopRImport",
                                "mnuPopRDelete",   "tbToolBar:Delete",  "mnuPopRRemove"};
} // namespace

std::vector<CommandState> flagPopupStates(bool setting, bool rMenu)
{
    std::vector<CommandState> states;
    for (const Row& row : treeRows)
        states.push_back({QString::fromLatin1(row.item), setting ? row.whenSetting : true});
    for (const char* item : listRows)
        states.push_back({QString::fromLatin1(item), rMenu});
    return states;
}

void applyFlagPopup(CommandStateTarget& target, bool setting, bool rMenu)
{
    // No handling of its own: a failure goes to the node-click handler.
    for (const CommandState& state : flagPopupStates(setting, rMenu))
        target.setCommandEnabled(state.item, state.enabled);
}
