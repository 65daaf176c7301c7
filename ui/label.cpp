// Labels and transparent labels: a one-line caption in the layout's font and
// colour, on the label's background or, for a transparent label, on whatever
// its parent shows there.
#include "ui/control.h"

#include "runtime/wide.h"

namespace {

void drawCaption(HDC dc, const Control& c, const RECT& rc) {
    if (c.caption.empty()) return;
    HGDIOBJ oldFont = SelectObject(dc, c.font);
    SetTextColor(dc, toColorRef(c.layout->foreground));
    SetBkMode(dc, TRANSPARENT);
    RECT r = rc;
    DrawTextW(dc, WideText(c.caption.get()), -1, &r,
              DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, oldFont);
}

// A transparent label shows its parent through: let the parent paint its
// client area into our DC, shifted so that our corner lines up.
void paintParentBackground(HWND hwnd, HDC dc) {
    HWND parent = GetParent(hwnd);
    POINT origin = {0, 0};
    MapWindowPoints(hwnd, parent, &origin, 1);
    POINT old;
    OffsetViewportOrgEx(dc, -origin.x, -origin.y, &old);
    SendMessageW(parent, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    SetViewportOrgEx(dc, old.x, old.y, nullptr);
}

}  // namespace

HFONT makeFont(const FontStyle& style, bool* owned) {
    *owned = !style.defaultGuiFont;
    if (style.defaultGuiFont) return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    // No face name: the platform picks its face for the character set asked
    // for. The default set follows the system's code page, whose face may
    // have no Chinese characters; the captions are Chinese on every system.
    return CreateFontW(-style.height, 0, 0, 0, style.weight, FALSE, style.underline, FALSE,
                       GB2312_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       DEFAULT_PITCH, L"");
}

void paintLabel(const Control& c, HWND hwnd, HDC dc) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    if (c.kind == ControlKind::TransparentLabel) paintParentBackground(hwnd, dc);
    else fillRect(dc, rc, toColorRef(c.layout->background));
    drawCaption(dc, c, rc);
}

void setLabelProperty(Control& c, int32_t index, PropertyValue value) {
    if (index != PropCaption - 8) return;
    c.caption = Text(reinterpret_cast<const char*>(value.low));
    SetWindowTextW(c.hwnd, WideText(c.caption.get()));
    InvalidateRect(c.hwnd, nullptr, FALSE);
}

PropertyValue getLabelProperty(const Control& c, int32_t index) {
    if (index != PropCaption - 8) return PropertyValue();
    return textValue(Text(c.caption).release());
}
