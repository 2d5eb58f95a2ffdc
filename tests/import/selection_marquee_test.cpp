// The selection marquee's drag rules and the checks OK makes of the selection.
#include "import/import_model.h"
#include "import/selection_marquee.h"
#include "platform/errors.h"

#include <gtest/gtest.h>

#include <array>

namespace quillaby {
namespace {

// Each case drags the same 32 x 32 marquee on a 100 x 80 picture. A move keeps the size and is
// clamped to the picture. An edge drag is clamped to the border and stops one pixel from the
// opposite edge: Left +60 ends at 51 against right 52. With Ctrl, the opposite side moves by the
// same amount about the centre.
TEST(SelectionMarquee, DragsStayOnThePicture)
{
    const Rect start{20, 10, 52, 42}; // on a 100 x 80 picture
    const struct
    {
        const char* what;
        MarqueeGrip grip;
        int dx, dy;
        bool ctrl;
        Rect expected;
    } cases[] = {
        {"move", MarqueeGrip::Body, 5, -3, false, {25, 7, 57, 39}},
        {"move past the corner", MarqueeGrip::Body, -50, -50, false, {0, 0, 32, 32}},
        {"move past the far side", MarqueeGrip::Body, 90, 90, false, {68, 48, 100, 80}},
        {"right edge past the border", MarqueeGrip::Right, 200, 0, false, {20, 10, 100, 42}},
        {"left edge over the right", MarqueeGrip::Left, 60, 0, false, {51, 10, 52, 42}},
        {"corner", MarqueeGrip::TopLeft, -4, -6, false, {16, 4, 52, 42}},
        {"ctrl on a corner", MarqueeGrip::BottomRight, 4, 2, true, {16, 8, 56, 44}},
        {"ctrl inward keeps half sides of 2", MarqueeGrip::Right, -15, 0, true, {34, 10, 38, 42}},
        {"ctrl stops at the nearer border", MarqueeGrip::Bottom, 0, 60, true, {20, 0, 52, 52}},
    };
    // Ctrl on BottomRight +4,+2 gives 16,8,56,44. Right -15 with Ctrl would leave half sides of 1
    // around the centre 36, so they stay at 2, from 34 to 38. Bottom +60 with Ctrl grows both
    // sides only by 10, the top's distance to the border.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Rect r = DragMarquee(start, c.grip, c.dx, c.dy, c.ctrl, 100, 80);
        EXPECT_EQ((std::array<int, 4>{r.left, r.top, r.right, r.bottom}),
                  (std::array<int, 4>{c.expected.left, c.expected.top, c.expected.right,
                                      c.expected.bottom}));
    }
}

// CheckSelection throws an Error for a selection it refuses. Part of a selection may lie beside
// the picture. A zero width is refused, and so is no overlap; touching the edge at 100 or at 0
// counts as none. Size is checked too: 16384 x 16384 is 268,435,456 pixels, over 67108864 although
// each side is at the limit.
TEST(SelectionMarquee, OkRefusesSelectionsThatCannotBeCut)
{
    ImportModel model;
    model.workImage = Bitmap(100, 80);
    const struct
    {
        Rect edits;
        const char* message; // nullptr: accepted
    } cases[] = {
        {{0, 0, 100, 80}, nullptr},
        {{90, 70, 130, 110}, nullptr}, // partly beside the picture: the rest is transparent
        {{10, 10, 10, 40}, texts::kEmptySelection},
        {{100, 0, 132, 32}, texts::kSelectionOutside},
        {{-40, 0, 0, 32}, texts::kSelectionOutside},
        {{0, 0, 16384, 16384},
         "The selection is too large: the picture is 16384 x 16384 pixels, "
         "more than the limit of 16384 pixels a side and 67108864 pixels "
         "in all."},
    };
    for (const auto& c : cases) {
        model.selectionEdits = c.edits;
        try {
            model.CheckSelection();
            // Reaching here means nothing was thrown, so the case must be one marked accepted.
            EXPECT_EQ(c.message, nullptr) << c.edits.left << "," << c.edits.top;
        }
        catch (const Error& error) {
            // A throw on an accepted case is compared with "accepted", so the failure prints the
            // message.
            EXPECT_STREQ(error.what(), c.message ? c.message : "accepted");
        }
    }
}

} // namespace
} // namespace quillaby
