#pragma once

#include <QString>
#include <cstdint>
#include <functional>

struct Workspace;

// The commands of the list pane: sorting, the row under the mouse, drill-down into the tree, the
// list's context menu and Properties. Mouse positions are in twips from the list's top left.
class ListCommands
{
public:
    explicit ListCommands(Workspace& workspace);

    // Band under the mouse: 0 the column headers, 1 the first visible item, 2 the next ...; -1 below
    // the last item.
    int16_t HoverRow = 0;
    // Index of the first visible item (0-based).
    int32_t TopIndex = 0;

    // The keys held during a mouse event, added together into its `Shift`.
    enum : int { ShiftMask = 1, CtrlMask = 2, AltMask = 4 };

    // `ColumnHeader` is the clicked column's 1-based index.
    void lvListView_ColumnClick(int ColumnHeader);
    void lvListView_DblClick();
    void lvListView_MouseDown(int Button, int Shift, double X, double Y);
    void lvListView_MouseMove(int Button, int Shift, double X, double Y);
    void lvListView_MouseUp(int Button, int Shift, double X, double Y);
    // The database properties on the root or "ALL", a computer's property sheet on its node.
    void mnuProperties_Click();

private:
    // The row under (X, Y) in twips and its band; -1 for no row.
    int rowUnderMouse(double X, double Y, int& band);

    Workspace& m_workspace;
};
