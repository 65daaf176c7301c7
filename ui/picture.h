#pragma once
// A picture property: the bytes as written, and the bitmap they decode to.
#include <windows.h>

#include "runtime/owners.h"
#include "runtime/text.h"

struct Picture {
    Picture() = default;
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    ByteSet bytes;     // as written; kept even when they do not decode
    GdiObject bitmap;  // none when the bytes do not decode
    int width = 0, height = 0;

    // Copies the byte set and decodes it as a JPEG picture.
    void assign(const ByteSetRecord* data);
};

// Draws the picture at its own size from the top-left corner, or stretched
// over `stretchTo`; nothing when it did not decode.
void drawPicture(HDC dc, const Picture& p, const RECT* stretchTo);
