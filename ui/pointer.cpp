// The mouse pointer of a control (common property 7): the layout's pointer
// (the system's pointing hand, or the arrow), or a cursor written as the
// bytes of a .cur file.
#include "ui/control.h"

#include <cstring>

#include "runtime/fatal.h"

HCURSOR currentPointer(const Control& c) {
    if (c.madePointer) return c.madePointer.get();
    return c.layout && c.layout->handCursor ? LoadCursorW(nullptr, IDC_HAND) : nullptr;
}

void setPointer(Control& c, const ByteSetRecord* data) {
    c.pointerData = ByteSet(data ? data->data : nullptr, byteSetLength(data));
    c.madePointer.reset();
    // A .cur file: a 6-byte header, then 16-byte entries; the first entry
    // gives the hot spot and where its image lies. A cursor resource is the
    // hot spot followed by that image.
    const uint8_t* d = c.pointerData.data();
    size_t n = c.pointerData.size();
    auto u16 = [d](size_t at) { return static_cast<uint16_t>(d[at] | d[at + 1] << 8); };
    auto u32 = [d](size_t at) {
        return static_cast<uint32_t>(d[at] | d[at + 1] << 8 | d[at + 2] << 16 |
                                     static_cast<uint32_t>(d[at + 3]) << 24);
    };
    if (n < 22 || u16(0) != 0 || u16(2) != 2 || u16(4) == 0) return;
    uint32_t size = u32(14), offset = u32(18);
    if (offset > n || size > n - offset) return;
    HeapBuffer<uint8_t> buffer(static_cast<uint8_t*>(allocateOrDie(size + 4)));
    std::memcpy(buffer.get(), d + 10, 4);  // hot spot x, y
    std::memcpy(buffer.get() + 4, d + offset, size);
    c.madePointer.reset(CreateIconFromResourceEx(buffer.get(), size + 4, FALSE, 0x00030000, 0, 0, 0));
    if (c.hwnd) {
        POINT pt;
        GetCursorPos(&pt);
        HCURSOR pointer = currentPointer(c);
        if (WindowFromPoint(pt) == c.hwnd)
            SetCursor(pointer ? pointer : LoadCursorW(nullptr, IDC_ARROW));
    }
}
