#pragma once
// A loop the check must find: shape.cpp calls paint.cpp, and paint.cpp calls
// back only through the inline function below, which the optimiser would
// otherwise leave no trace of.
struct Shape {
    int dpi;
};
inline int scaledLength(const Shape& s, int value) { return value * s.dpi / 96; }
int outlineWidth(const Shape& s);
