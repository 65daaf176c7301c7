/*
 * Brush width as scaledLength of 2: at 144 dpi, 288 / 96 = 3.
 */
#include "tests/ui/call_loop_fixture/paint.h"

int brushWidth(const Shape& s) { return scaledLength(s, 2); }
