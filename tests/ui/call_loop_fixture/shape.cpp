/*
 * Outline width is the brush width plus one: 4 at 144 dpi.
 */
#include "tests/ui/call_loop_fixture/shape.h"

#include "tests/ui/call_loop_fixture/paint.h"

int outlineWidth(const Shape& s) { return brushWidth(s) + 1; }
