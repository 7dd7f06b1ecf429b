/*
 * Computes the tree, grip and list rectangles from a clamped splitter position.
 */
#include "PaneLayout.h"

#include <algorithm>

PaneLayout PaneLayout::compute(double x, double width, double top, double height)
{
    PaneLayout layout;
    // The right limit wins when the area is narrower than both minimums.
    layout.x = std::min(std::max(x, MinPane), width - MinPane);
    height = std::max(0.0, height);
    layout.tree = QRectF(0, top, layout.x, height);
    layout.grip = QRectF(layout.x, top, GripWidth, height);
    layout.list = QRectF(layout.x + Gap, top, std::max(0.0, width - (layout.x + Gap)), height);
    return layout;
}

double PaneLayout::dragBarLeft(double position, double width)
{
    return std::min(std::max(position, MinDragBar), width - MinDragBar);
}
