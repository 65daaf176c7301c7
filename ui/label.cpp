// Labels: the label's background colour with a one-line caption over it.
// Transparent labels (transparent_label.cpp) share the caption.
#include "ui/label.h"

#include "runtime/wide.h"
#include "ui/control_kinds.h"
#include "ui/drawn_control.h"
#include "ui/keyboard.h"

namespace {

void makeFont(const FontStyle& style, LabelState& s) {
    if (style.defaultGuiFont) {
        s.font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
        return;
    }
    // No face name: the platform picks its face for the character set asked
    // for. The default set follows the system's code page, whose face may
    // have no Chinese characters; the captions are Chinese on every system.
    s.ownedFont.reset(CreateFontW(-style.height, 0, 0, 0, style.weight, FALSE, style.underline,
                                  FALSE, GB2312_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                                  DEFAULT_QUALITY, DEFAULT_PITCH, L""));
    s.font = static_cast<HFONT>(s.ownedFont.get());
}

void paintLabel(const Control& c, HWND, HDC dc, const RECT& client) {
    fillRect(dc, client, highContrast() ? GetSysColor(COLOR_WINDOW) : toColorRef(c.layout->background));
    drawCaption(dc, c, client);
}

}  // namespace

bool createLabel(Control& c, HWND parent, HINSTANCE instance) {
    auto* s = new LabelState;
    s->caption = Text(c.layout->text);
    makeFont(c.layout->font, *s);
    c.state = s;
    return createDrawnWindow(c, parent, instance);
}

void drawCaption(HDC dc, const Control& c, const RECT& rc) {
    const LabelState& s = stateOf<LabelState>(c);
    if (showsFocus(c)) drawFocus(dc, rc);
    if (s.caption.empty()) return;
    SelectedObject font(dc, s.font);
    SetTextColor(dc, highContrast() ? GetSysColor(COLOR_WINDOWTEXT) : toColorRef(c.layout->foreground));
    SetBkMode(dc, TRANSPARENT);
    // Without DT_CALCRECT, DrawText only reads the rectangle.
    DrawTextW(dc, WideText(s.caption.get()), -1, const_cast<RECT*>(&rc),
              DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

void activateLabel(Control& c) {
    for (int32_t event : {-1, -2}) {
        EventRecord record = {c.windowId, c.id, event, 3, {0, 0, 0}, 0, 0};
        fireEvent(&record);
    }
}

void writeLabelProperty(Control& c, int32_t index, PropertyValue value) {
    if (index != PropCaption - 8) return;
    LabelState& s = stateOf<LabelState>(c);
    s.caption = Text(reinterpret_cast<const char*>(value.low));
    SetWindowTextW(c.hwnd, WideText(s.caption.get()));
    InvalidateRect(c.hwnd, nullptr, FALSE);
}

PropertyValue readLabelProperty(const Control& c, int32_t index) {
    if (index != PropCaption - 8) return PropertyValue();
    return textValue(Text(stateOf<LabelState>(c).caption).release());
}

const ControlKindOps kLabelKind = {
    .create = createLabel,
    .write = writeLabelProperty,
    .read = readLabelProperty,
    .destroy = deleteState<LabelState>,
    .paint = paintLabel,
    .showCommand = SW_SHOWNA,
    .activate = activateLabel,
    .accessibleRole = ROLE_SYSTEM_STATICTEXT,
};
