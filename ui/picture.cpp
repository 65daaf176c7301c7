#include "ui/picture.h"

#include <cstring>

#include "ui/jpeg_decode.h"

void Picture::assign(const ByteSetRecord* data) {
    clear();
    bytes = ByteSet(data ? data->data : nullptr, byteSetLength(data));
    DecodedImage image;
    if (!decodeJpeg(bytes.data(), bytes.size(), &image)) return;
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = image.width;
    bi.bmiHeader.biHeight = -image.height;  // top row first
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    bitmap = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap) {
        std::memcpy(bits, image.pixels, static_cast<size_t>(image.width) * image.height * 4);
        width = image.width;
        height = image.height;
    }
    freeDecodedImage(&image);
}

void Picture::clear() {
    if (bitmap) DeleteObject(bitmap);
    bitmap = nullptr;
    width = height = 0;
    bytes = ByteSet();
}

void drawPicture(HDC dc, const Picture& p, const RECT* stretchTo) {
    if (!p.bitmap) return;
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, p.bitmap);
    if (stretchTo) {
        SetStretchBltMode(dc, HALFTONE);
        SetBrushOrgEx(dc, 0, 0, nullptr);
        StretchBlt(dc, 0, 0, stretchTo->right, stretchTo->bottom, mem, 0, 0, p.width, p.height,
                   SRCCOPY);
    } else {
        BitBlt(dc, 0, 0, p.width, p.height, mem, 0, 0, SRCCOPY);
    }
    SelectObject(mem, old);
    DeleteDC(mem);
}
