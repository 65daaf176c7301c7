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
    // The bitmap scaled to the size it was last drawn at, when that is not
    // its own: made once per size (a new DPI, a new size of the control).
    mutable GdiObject scaled;
    mutable int scaledWidth = 0, scaledHeight = 0;

    // Copies the byte set and decodes it as a JPEG picture.
    void assign(const ByteSetRecord* data);
};

// Draws the picture from the top-left corner at `width` x `height`: its own
// pixels at its own size, else its copy scaled with halftone filtering;
// nothing when it did not decode.
void drawPicture(HDC dc, const Picture& p, int width, int height);
