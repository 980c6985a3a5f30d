// Twips to pixels: the two rules windows are laid out by. The window layouts
// cut the fraction off and the control-delay chart takes the nearest pixel;
// a design size lands on different pixels under the two, so each window must
// keep the one its layout was measured with.

#include "platform/Twips.h"

#include <gtest/gtest.h>

namespace {

TEST(Twips, WholePixelsByEachRule) {
    struct Case {
        int twips;
        int cut;      // TwipsToPixels
        int nearest;  // TwipsToPixelsRounded
    };
    const Case cases[] = {
        {0, 0, 0},
        {7, 0, 0},          // less than half a pixel
        {14, 0, 1},
        {15, 1, 1},
        {22, 1, 1},
        {23, 1, 2},
        {372, 24, 25},      // a button's height
        {1332, 88, 89},     // a button's width
        {7000, 466, 467},   // the chart window's height
        {11600, 773, 773},  // the chart window's width
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.twips);
        EXPECT_EQ(Drawing::TwipsToPixels(c.twips), c.cut);
        EXPECT_EQ(Drawing::TwipsToPixelsRounded(c.twips), c.nearest);
    }
    // Half a pixel goes up.
    EXPECT_EQ(Drawing::TwipsToPixelsRounded(7.5), 1);
    // A layout's sum that comes out below zero is cut toward zero, as the
    // designs' integer arithmetic does.
    EXPECT_EQ(Drawing::TwipsToPixels(-14), 0);
    EXPECT_EQ(Drawing::TwipsToPixels(-16), -1);
}

TEST(Twips, RectanglePartsAreCutOneByOne) {
    // Left, top, width and height each lose their own fraction: the right
    // edge is not worked out from the twips of left plus width.
    EXPECT_EQ(Drawing::TwipsRectToPixels(14, 14, 14, 14), QRect(0, 0, 0, 0));
    EXPECT_EQ(Drawing::TwipsRectToPixels(2880, 60, 5292, 4260), QRect(192, 4, 352, 284));
}

}  // namespace
