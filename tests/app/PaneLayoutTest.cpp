/*
 * Checks PaneLayout::compute, which clamps a splitter position and places the tree, grip and list
 * panes around it, and dragBarLeft, which clamps a drag bar, against tabled twip values.
 */
#include "PaneLayout.h"

#include <gtest/gtest.h>

namespace {

TEST(PaneLayout, TheSplitterStaysAtLeast1500TwipsFromEitherEdge)
{
    struct Case
    {
        double x, width, top, height;
        double expectedX, listLeft, listWidth;
    };
    // Each list pane starts 40 past the clamped x and fills the rest of the width: x 200 in width
    // 9000 clamps to 1500, so the list is 1540 at left and 7460 wide.
    const Case cases[] = {
        {2500, 9000, 0, 6000, 2500, 2540, 6460},
        {200, 9000, 135, 6000, 1500, 1540, 7460},
        {8000, 9000, 0, 6000, 7500, 7540, 1460},
        {2500, 3000, 0, 6000, 1500, 1540, 1460}, // a window at its narrowest: exactly 1500
        {100, 2000, 0, 6000, 500, 540, 1460},    // narrower than both limits: the right one wins
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "x " << c.x << " width " << c.width);
        const PaneLayout layout = PaneLayout::compute(c.x, c.width, c.top, c.height);
        EXPECT_DOUBLE_EQ(layout.x, c.expectedX);
        EXPECT_EQ(layout.tree, QRectF(0, c.top, c.expectedX, c.height));
        EXPECT_EQ(layout.grip, QRectF(c.expectedX, c.top, 195, c.height));
        EXPECT_EQ(layout.list, QRectF(c.listLeft, c.top, c.listWidth, c.height));
    }
}

TEST(PaneLayout, TheDragBarStops500TwipsFromEitherEdge)
{
    // Each row is position, width, expected left; the bar is held within 500 and width minus 500,
    // so 8800 in 9000 gives 8500 and 500 stays 500.
    const double cases[][3] = {{200, 9000, 500}, {8800, 9000, 8500}, {3000, 9000, 3000}, {500, 9000, 500}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(PaneLayout::dragBarLeft(c[0], c[1]), c[2]) << c[0];
}

} // namespace
