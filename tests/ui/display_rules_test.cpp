// The pure rules of the window on screen: layout units scaled to a DPI and
// back, the window kept on the work area, the caption colours with and
// without a high-contrast theme.
#include "ui/display_rules.h"

#include <gtest/gtest.h>

namespace {

TEST(DpiScale, RoundsToTheNearestPixel) {
    const struct {
        int value, dpi, scaled;
    } cases[] = {
        {250, 96, 250},  {400, 96, 400},  {250, 144, 375}, {400, 144, 600}, {250, 192, 500},
        {400, 192, 800}, {7, 144, 11},    {12, 144, 18},   {12, 120, 15},   {1, 144, 2},
        {-7, 144, -11},  {0, 192, 0},     {211, 120, 264}, {-300, 96, -300}, {32627, 192, 65254},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(scaleToDpi(c.value, c.dpi), c.scaled) << c.value << " at " << c.dpi;
        // Back to layout units: what was scaled comes back as it was.
        EXPECT_EQ(unscaleFromDpi(c.scaled, c.dpi), c.value) << c.scaled << " at " << c.dpi;
    }
}

TEST(DpiScale, UnscalesPixelsToTheNearestLayoutUnit) {
    const struct {
        int pixels, dpi, layout;
    } cases[] = {
        {375, 144, 250}, {376, 144, 251}, {374, 144, 249}, {17, 144, 11}, {-17, 144, -11},
        {801, 192, 401}, {799, 192, 400}, {5, 96, 5},      {9, 0, 9},
    };
    for (const auto& c : cases)
        EXPECT_EQ(unscaleFromDpi(c.pixels, c.dpi), c.layout) << c.pixels << " at " << c.dpi;
}

bool same(const Area& a, const Area& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(KeepInside, MovesTheWindowOnlyAsFarAsItTakes) {
    const Area work = {0, 0, 1280, 1024};
    const struct {
        Area window, expected;
    } cases[] = {
        {{515, 300, 765, 700}, {515, 300, 765, 700}},      // fits: stays
        {{390, 600, 890, 1400}, {390, 224, 890, 1024}},    // 500 x 800 at row 600
        {{453, 450, 828, 1050}, {453, 424, 828, 1024}},    // 375 x 600 at row 450
        {{1200, -20, 1450, 380}, {1030, 0, 1280, 400}},    // off right and top
        {{-50, 100, 200, 500}, {0, 100, 250, 500}},        // off left
        {{-10, -10, 1300, 1100}, {0, 0, 1310, 1110}},      // larger than the area: corner inside
    };
    for (const auto& c : cases) {
        Area got = keepInside(c.window, work);
        EXPECT_TRUE(same(got, c.expected))
            << c.window.left << "," << c.window.top << " went to " << got.left << "," << got.top;
    }
    // A work area that does not start at 0 (a task bar on the left and top).
    EXPECT_TRUE(same(keepInside({0, 0, 250, 400}, {40, 30, 1280, 1024}), {40, 30, 290, 430}));
}

TEST(CaptionColours, TheLayoutsOwnOrTheHighContrastThemes) {
    const SystemColours system = {0x00FFFFFF, 0x00000000, 0x0000FFFF};
    const struct {
        bool highContrast;
        uint32_t text, background;
        CaptionColours expected;
    } cases[] = {
        {false, 0x00FFFFFF, 0x00C48316, {0x00FFFFFF, 0x00C48316, kNoColour}},
        {false, 0x0000FFFF, kNoColour, {0x0000FFFF, kNoColour, kNoColour}},
        {true, 0x00FFFFFF, 0x00C48316, {0x00FFFFFF, 0x00000000, 0x0000FFFF}},
        {true, 0x0000FFFF, kNoColour, {0x00FFFFFF, 0x00000000, 0x0000FFFF}},
    };
    for (const auto& c : cases) {
        CaptionColours got = captionColours(c.highContrast, system, c.text, c.background);
        EXPECT_EQ(got.text, c.expected.text) << c.highContrast;
        EXPECT_EQ(got.background, c.expected.background) << c.highContrast;
        EXPECT_EQ(got.focus, c.expected.focus) << c.highContrast;
    }
    // A theme of dark text on white: its colours, whatever the layout's.
    const SystemColours light = {0x00000000, 0x00FFFFFF, 0x00D77800};
    CaptionColours got = captionColours(true, light, 0x0000FFFF, kNoColour);
    EXPECT_EQ(got.text, 0x00000000u);
    EXPECT_EQ(got.background, 0x00FFFFFFu);
    EXPECT_EQ(got.focus, 0x00D77800u);
}

}  // namespace
