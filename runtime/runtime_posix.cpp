// The runtime functions that runtime/text.cpp declares, for native builds of
// the reader and the engine (fuzzing, benchmarks), which have no GUI runtime:
// a runtime error is printed and ends the process with -1; GBK becomes UTF-8
// through iconv (runtime/iconv_text.h).
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/fatal.h"
#include "runtime/iconv_text.h"
#include "runtime/text.h"
#include "runtime/wide.h"

void raiseRuntimeError(int32_t code, const char* message) {
    std::fprintf(stderr, "runtime error %d: %s\n", static_cast<int>(code), message ? message : "");
    std::exit(-1);
}

void* allocateOrDie(size_t bytes) {
    void* p = std::malloc(bytes ? bytes : 1);
    if (!p) raiseRuntimeError(0, "out of memory");
    return p;
}

// A native build has no constant texts handed to freeText.
bool isConstantAddress(const void*) { return false; }

bool utf8FromGbk(const char* gbk, size_t length, Text* utf8) {
    *utf8 = Text();
    std::string converted;
    if (length == 0) return true;
    if (!convertCharset("UTF-8", "GBK", gbk, length, &converted)) return false;
    *utf8 = Text(converted.data(), converted.size());
    return true;
}

bool wideFromGbk(const char* gbk, size_t length, WideText* out) {
    Text utf8;
    return utf8FromGbk(gbk, length, &utf8) && wideFromUtf8(utf8.c_str(), utf8.size(), out);
}

WideText::WideText(const char* gbk) {
    WideText wide;
    if (gbk) wideFromGbk(gbk, std::strlen(gbk), &wide);
    *this = static_cast<WideText&&>(wide);
}
