// The runtime functions that runtime/text.cpp declares, for native builds of
// the reader and the engine (fuzzing, benchmarks), which have no GUI runtime:
// a runtime error is printed and ends the process with -1; UTF-8 becomes GBK
// through iconv.
#include <iconv.h>

#include <cstdio>
#include <cstdlib>

#include "runtime/fatal.h"
#include "runtime/text.h"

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

bool gbkFromUtf8(const char* utf8, size_t length, Text* gbk) {
    *gbk = Text();
    if (length == 0) return true;
    iconv_t cd = iconv_open("GBK", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    size_t room = length * 2 + 1;
    char* out = static_cast<char*>(allocateOrDie(room));
    char* in = const_cast<char*>(utf8);
    char* next = out;
    size_t inLeft = length, outLeft = room;
    bool ok = iconv(cd, &in, &inLeft, &next, &outLeft) != static_cast<size_t>(-1) && inLeft == 0;
    iconv_close(cd);
    if (ok) *gbk = Text(out, static_cast<size_t>(next - out));
    std::free(out);
    return ok;
}
