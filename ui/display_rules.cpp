/*
 * Pure arithmetic for layout scaling and window placement. Scaling multiplies in 64 bits and then
 * does a rounded division, so large values at high DPI don't overflow. keepInside moves each axis
 * separately by the shift that shiftInto works out.
 */
#include "ui/display_rules.h"

namespace {

// Rounds halves away from zero. 3 at 120 DPI is (360 + 48) / 96 = 4. -1 at 144 DPI is (-144 - 48)
// / 96 = -2, rounding -1.5 to -2.
int divideRounded(int64_t numerator, int denominator) {
    int64_t half = denominator / 2;
    return static_cast<int>((numerator < 0 ? numerator - half : numerator + half) / denominator);
}

// The shift that brings the span [low, high] inside [workLow, workHigh], with the low edge taking
// precedence. 1800..2000 in 0..1920 moves by -80. 100..2100 would need -180, but that puts low at
// -80, so it moves by -100 instead and its left edge lands on 0.
int shiftInto(int low, int high, int workLow, int workHigh) {
    int shift = high > workHigh ? workHigh - high : 0;
    return low + shift < workLow ? workLow - low : shift;
}

}  // namespace

int scaleToDpi(int value, int dpi) {
    return divideRounded(static_cast<int64_t>(value) * dpi, kLayoutDpi);
}

// A dpi of 0 or less answers value unchanged instead of dividing by it.
int unscaleFromDpi(int value, int dpi) {
    return dpi > 0 ? divideRounded(static_cast<int64_t>(value) * kLayoutDpi, dpi) : value;
}

Area keepInside(Area window, Area work) {
    int dx = shiftInto(window.left, window.right, work.left, work.right);
    int dy = shiftInto(window.top, window.bottom, work.top, work.bottom);
    return {window.left + dx, window.top + dy, window.right + dx, window.bottom + dy};
}

CaptionColours captionColours(bool highContrast, const SystemColours& system, uint32_t text,
                              uint32_t background) {
    if (highContrast) return {system.windowText, system.window, system.highlight};
    return {text, background, kNoColour};
}
