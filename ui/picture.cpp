/*
 * Turns a picture's JPEG bytes into a 32-bit DIB section and draws it. assign keeps the bytes,
 * then lets the decoder write straight into a bitmap that is made once the header gives the size.
 * drawPicture blits that bitmap, or a halftone-scaled copy that is kept per size in the mutable
 * scaled fields.
 */
#include "ui/picture.h"

#include "ui/jpeg_decode.h"

namespace {

// A 32-bit top-down bitmap whose pixels the program can write.
HBITMAP makeBitmap(int width, int height, void** bits) {
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = width;
    bi.bmiHeader.biHeight = -height;  // top row first
    bi.bmiHeader.biPlanes = 1;
    // At 32 bits with BI_RGB, each pixel is laid out as B, G, R, unused, which is the order the
    // decoder writes.
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    return CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, bits, nullptr, 0);
}

}  // namespace

void Picture::assign(const ByteSetRecord* data) {
    bytes = ByteSet(data ? data->data : nullptr, byteSetLength(data));
    // The decoder writes straight into the bitmap's pixels; the bitmap
    // replaces the one before once the picture's size is known.
    auto allocate = [](void* context, int w, int h) -> uint8_t* {
        auto& p = *static_cast<Picture*>(context);
        void* bits = nullptr;
        p.bitmap.reset(makeBitmap(w, h, &bits));
        p.width = w;
        p.height = h;
        return p.bitmap ? static_cast<uint8_t*>(bits) : nullptr;
    };
    // The scaled copy was made from the previous bitmap, so it is dropped whatever the new bytes
    // hold.
    scaled.reset();
    scaledWidth = scaledHeight = 0;
    if (!decodeJpegInto(bytes.data(), bytes.size(), allocate, this)) {
        // When decoding fails, any bitmap the allocator made is dropped, so drawPicture draws
        // nothing.
        bitmap.reset();
        width = height = 0;
    }
}

void drawPicture(HDC dc, const Picture& p, int width, int height) {
    if (!p.bitmap) return;
    MemoryDc mem(CreateCompatibleDC(dc));
    SelectedObject selected(mem.get(), p.bitmap.get());
    if (width == p.width && height == p.height) {
        BitBlt(dc, 0, 0, width, height, mem.get(), 0, 0, SRCCOPY);
        return;
    }
    // A 100 x 50 bitmap drawn at 125 x 63 makes its copy on the first paint; later paints at that
    // same size reuse it.
    if (!p.scaled || p.scaledWidth != width || p.scaledHeight != height) {
        void* bits = nullptr;
        p.scaled.reset(makeBitmap(width, height, &bits));
        if (!p.scaled) return;
        p.scaledWidth = width;
        p.scaledHeight = height;
        MemoryDc target(CreateCompatibleDC(dc));
        SelectedObject into(target.get(), p.scaled.get());
        // Windows requires SetBrushOrgEx after choosing HALFTONE mode.
        SetStretchBltMode(target.get(), HALFTONE);
        SetBrushOrgEx(target.get(), 0, 0, nullptr);
        StretchBlt(target.get(), 0, 0, width, height, mem.get(), 0, 0, p.width, p.height, SRCCOPY);
    }
    SelectedObject shown(mem.get(), p.scaled.get());
    BitBlt(dc, 0, 0, width, height, mem.get(), 0, 0, SRCCOPY);
}
