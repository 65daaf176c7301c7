#include "ui/picture.h"

#include "ui/jpeg_decode.h"

void Picture::assign(const ByteSetRecord* data) {
    bytes = ByteSet(data ? data->data : nullptr, byteSetLength(data));
    // The decoder writes straight into the bitmap's pixels; the bitmap
    // replaces the one before once the picture's size is known.
    auto allocate = [](void* context, int w, int h) -> uint8_t* {
        auto& p = *static_cast<Picture*>(context);
        BITMAPINFO bi = {};
        bi.bmiHeader.biSize = sizeof bi.bmiHeader;
        bi.bmiHeader.biWidth = w;
        bi.bmiHeader.biHeight = -h;  // top row first
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        bi.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        p.bitmap.reset(CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
        p.width = w;
        p.height = h;
        return p.bitmap ? static_cast<uint8_t*>(bits) : nullptr;
    };
    if (!decodeJpegInto(bytes.data(), bytes.size(), allocate, this)) {
        bitmap.reset();
        width = height = 0;
    }
}

void drawPicture(HDC dc, const Picture& p, const RECT* stretchTo) {
    if (!p.bitmap) return;
    MemoryDc mem(CreateCompatibleDC(dc));
    SelectedObject selected(mem.get(), p.bitmap.get());
    if (stretchTo) {
        SetStretchBltMode(dc, HALFTONE);
        SetBrushOrgEx(dc, 0, 0, nullptr);
        StretchBlt(dc, 0, 0, stretchTo->right, stretchTo->bottom, mem.get(), 0, 0, p.width,
                   p.height, SRCCOPY);
    } else {
        BitBlt(dc, 0, 0, p.width, p.height, mem.get(), 0, 0, SRCCOPY);
    }
}
