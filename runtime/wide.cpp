// The GBK side of the UTF-16 texts, through code page 936 whatever the
// system's ANSI code page is.
#include <windows.h>

#include "runtime/fatal.h"
#include "runtime/owners.h"
#include "runtime/wide.h"

WideText::WideText(const char* gbk) {
    if (textEmpty(gbk)) return;
    // The first call only measures; n counts the terminator, so "ab" gives 3.
    int n = MultiByteToWideChar(kGbkCodePage, 0, gbk, -1, nullptr, 0);  // with the terminator
    // An n of 0 is a failure and an n of 1 is the terminator alone; either leaves the text empty.
    if (n <= 1) return;
    p_ = static_cast<wchar_t*>(allocateOrDie(static_cast<size_t>(n) * sizeof(wchar_t)));
    MultiByteToWideChar(kGbkCodePage, 0, gbk, -1, p_, n);
    // The stored size leaves out the terminator: 3 becomes 2.
    n_ = static_cast<size_t>(n - 1);
}

// This returns false when conversion fails, and also when any character was replaced by "?", in
// which case *out still holds the replaced text.
bool gbkFromWide(const wchar_t* s, int length, Text* out) {
    *out = Text();
    if (!s || length <= 0) return true;
    // WC_NO_BEST_FIT_CHARS: a character GBK cannot hold becomes "?", as the
    // ANSI functions do, never a look-alike.
    BOOL lossy = FALSE;
    int n = WideCharToMultiByte(kGbkCodePage, WC_NO_BEST_FIT_CHARS, s, length, nullptr, 0, "?",
                                &lossy);
    if (n <= 0) return false;
    // The buffer is freed on return, after Text has copied n bytes from it. With an explicit
    // length, the output has no terminator.
    HeapBuffer<char> buf(static_cast<char*>(allocateOrDie(static_cast<size_t>(n))));
    WideCharToMultiByte(kGbkCodePage, WC_NO_BEST_FIT_CHARS, s, length, buf.get(), n, "?", nullptr);
    *out = Text(buf.get(), static_cast<size_t>(n));
    return !lossy;
}

Text fromWide(const wchar_t* s, int length) {
    Text t;
    gbkFromWide(s, length, &t);
    return t;
}

Text fromWide(const wchar_t* s) { return fromWide(s, static_cast<int>(wideLength(s))); }

bool wideFromGbk(const char* gbk, size_t length, WideText* out) {
    *out = WideText();
    if (length == 0) return true;
    // MB_ERR_INVALID_CHARS makes invalid GBK bytes fail with 0 rather than convert loosely.
    int n = MultiByteToWideChar(kGbkCodePage, MB_ERR_INVALID_CHARS, gbk, static_cast<int>(length), nullptr, 0);
    if (n <= 0) return false;
    HeapBuffer<wchar_t> wide(static_cast<wchar_t*>(allocateOrDie(static_cast<size_t>(n) * sizeof(wchar_t))));
    MultiByteToWideChar(kGbkCodePage, MB_ERR_INVALID_CHARS, gbk, static_cast<int>(length), wide.get(), n);
    *out = WideText(wide.get(), static_cast<size_t>(n));
    return true;
}

// The conversion goes GBK to UTF-16 to UTF-8, and fails only at the first step.
bool utf8FromGbk(const char* gbk, size_t length, Text* utf8) {
    *utf8 = Text();
    if (length == 0) return true;
    WideText wide;
    if (!wideFromGbk(gbk, length, &wide)) return false;
    *utf8 = utf8FromWide(wide, wide.size());
    return true;
}
