/*
 * Declares brushWidth, which shape.cpp calls to build the outline width.
 */
#pragma once
#include "tests/ui/call_loop_fixture/shape.h"

int brushWidth(const Shape& s);
