#pragma once
// What labels and transparent labels share: a one-line caption in the
// layout's font and colour. Internal to ui/.
#include "runtime/wide.h"
#include "ui/control.h"
#include "ui/display_rules.h"

struct LabelState {
    WideText caption;  // any script: a folder line may show a path GBK cannot hold
    HFONT font = nullptr;  // the layout's font at the DPI: ownedFont, or the stock dialog font
    GdiObject ownedFont;
};

bool createLabel(Control& c, HWND parent, HINSTANCE instance);
void writeLabelProperty(Control& c, int32_t index, PropertyValue value);
PropertyValue readLabelProperty(const Control& c, int32_t index);
// Draws the caption over `rc` in `colours`, leaving the background as it
// is, and the focus around it when the control shows the focus.
void drawCaption(HDC dc, const Control& c, const RECT& rc, const CaptionColours& colours);
// Makes the caption's font again at the control's DPI (a kind's dpiChanged).
void remakeLabelFont(Control& c);
// What a click raises: left button pressed, then released (x, y and keys 0).
void activateLabel(Control& c);
