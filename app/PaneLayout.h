#pragma once

#include <QRectF>

// Where the tree, the splitter grip and the list go, in twips of the main window's central area.
struct PaneLayout
{
    static constexpr double MinPane = 1500;   // neither pane gets narrower than this
    static constexpr double MinDragBar = 500; // the drag bar stops this far from either edge
    static constexpr double GripWidth = 195;
    static constexpr double Gap = 40; // between tree and list, where the grip shows
    static constexpr double MinWindowWidth = 3000;

    double x = 0; // the splitter position after clamping
    QRectF tree;
    QRectF grip;
    QRectF list;

    // The panes for a splitter at `x` in an area `width` by `height`, below a bar of `top`.
    static PaneLayout compute(double x, double width, double top, double height);
    // Where the drag bar stands for the pointer at `position`.
    static double dragBarLeft(double position, double width);
};
