#pragma once
// What labels and transparent labels share: a one-line caption in the
// layout's font and colour. Internal to ui/.
#include "ui/control.h"

struct LabelState {
    Text caption;
    HFONT font = nullptr;  // the layout's font: ownedFont, or the stock dialog font
    GdiObject ownedFont;
};

bool createLabel(Control& c, HWND parent, HINSTANCE instance);
void writeLabelProperty(Control& c, int32_t index, PropertyValue value);
PropertyValue readLabelProperty(const Control& c, int32_t index);
// Draws the caption over `rc`, leaving the background as it is.
void drawCaption(HDC dc, const Control& c, const RECT& rc);
