#pragma once
// Pure rules of how the window meets the screen: layout units (pixels at
// 96 DPI) scaled to a screen's DPI, a top-level window kept on its screen's
// work area, and the colours the captions are drawn in. No Windows calls.
#include <cstdint>

constexpr int kLayoutDpi = 96;

// A layout length or place at `dpi`, rounded to the nearest pixel (halves
// away from zero); unscaleFromDpi is the way back. At 96 both answer `value`.
int scaleToDpi(int value, int dpi);
int unscaleFromDpi(int value, int dpi);

// A rectangle: left, top, right, bottom.
struct Area {
    int left, top, right, bottom;
};
// The window moved (not resized) as little as it takes to lie inside `work`;
// when it is larger than `work`, its left and top edges are kept inside.
Area keepInside(Area window, Area work);

// Colours as 0x00BBGGRR. kNoColour as a background: the parent shows
// through; as the focus: the platform's dotted focus rectangle.
constexpr uint32_t kNoColour = 0xFFFFFFFFu;
struct SystemColours {
    uint32_t windowText, window, highlight;
};
struct CaptionColours {
    uint32_t text, background, focus;
};
// A caption's colours: the layout's own (`text`, `background`, kNoColour for
// none) with the dotted focus; in a high-contrast theme the system's window
// text on its window colour, and the focus in its highlight colour.
CaptionColours captionColours(bool highContrast, const SystemColours& system, uint32_t text,
                              uint32_t background);
