// Labels: the label's background colour with a one-line caption over it.
// Transparent labels (transparent_label.cpp) share the caption.
#include "ui/label.h"

#include "runtime/wide.h"
#include "ui/control_kinds.h"
#include "ui/display.h"
#include "ui/drawn_control.h"
#include "ui/keyboard.h"

namespace {

// The layout's font at the control's DPI. The stock dialog font is made at
// the system's DPI: it serves as it is there, and is scaled from there on a
// screen of another DPI.
void makeFont(const Control& c, LabelState& s) {
    const FontStyle& style = c.layout->font;
    HGDIOBJ stock = GetStockObject(DEFAULT_GUI_FONT);
    int dpi = systemDpi();
    if (style.defaultGuiFont && c.dpi == dpi) {
        s.ownedFont.reset();
        s.font = static_cast<HFONT>(stock);
        return;
    }
    LOGFONTW lf = {};
    if (style.defaultGuiFont) {
        GetObjectW(stock, sizeof lf, &lf);
        lf.lfHeight = lf.lfHeight * c.dpi / dpi;
    } else {
        // No face name: the platform picks its face for the character set
        // asked for. The default set follows the system's code page, whose
        // face may have no Chinese characters; the captions are Chinese on
        // every system.
        lf.lfHeight = -scaled(c, style.height);
        lf.lfWeight = style.weight;
        lf.lfUnderline = style.underline;
        lf.lfCharSet = GB2312_CHARSET;
    }
    s.ownedFont.reset(CreateFontIndirectW(&lf));
    s.font = static_cast<HFONT>(s.ownedFont.get());
}

void paintLabel(const Control& c, HWND, HDC dc, const RECT& client) {
    CaptionColours colours = captionColoursOf(c, toColorRef(c.layout->background));
    fillRect(dc, client, colours.background);
    drawCaption(dc, c, client, colours);
}

}  // namespace

bool createLabel(Control& c, HWND parent, HINSTANCE instance) {
    auto* s = new LabelState;
    s->caption = WideText(c.layout->text);
    c.state = s;
    makeFont(c, *s);
    return createDrawnWindow(c, parent, instance);
}

void drawCaption(HDC dc, const Control& c, const RECT& rc, const CaptionColours& colours) {
    const LabelState& s = stateOf<LabelState>(c);
    if (showsFocus(c)) drawFocus(dc, rc, colours.focus);
    if (s.caption.empty()) return;
    SelectedObject font(dc, s.font);
    SetTextColor(dc, colours.text);
    SetBkMode(dc, TRANSPARENT);
    // Without DT_CALCRECT, DrawText only reads the rectangle.
    DrawTextW(dc, s.caption, -1, const_cast<RECT*>(&rc),
              DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

void remakeLabelFont(Control& c) {
    makeFont(c, stateOf<LabelState>(c));
    InvalidateRect(c.hwnd, nullptr, FALSE);
}

void activateLabel(Control& c) {
    for (int32_t event : {-1, -2}) {
        EventRecord record = {c.windowId, c.id, event, 3, {0, 0, 0}, 0, 0};
        fireEvent(&record);
    }
}

void writeLabelProperty(Control& c, int32_t index, PropertyValue value) {
    LabelState& s = stateOf<LabelState>(c);
    if (index == PropCaption - 8) s.caption = WideText(reinterpret_cast<const char*>(value.low));
    else if (index == PropCaptionWide - 8) s.caption = WideText::of(reinterpret_cast<const wchar_t*>(value.low));
    else return;
    SetWindowTextW(c.hwnd, s.caption);
    InvalidateRect(c.hwnd, nullptr, FALSE);
}

PropertyValue readLabelProperty(const Control& c, int32_t index) {
    const WideText& caption = stateOf<LabelState>(c).caption;
    if (index == PropCaption - 8) return textValue(fromWide(caption).release());
    if (index == PropCaptionWide - 8) return wideTextValue(WideText(caption).release());
    return PropertyValue();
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
    .dpiChanged = remakeLabelFont,
};
