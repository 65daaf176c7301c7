#include "runtime/wide.h"

#include <cstdlib>

#include "runtime/fatal.h"
#include "runtime/owners.h"

WideText::WideText(const char* gbk) {
    const char* s = gbk ? gbk : "";
    int n = MultiByteToWideChar(kGbkCodePage, 0, s, -1, nullptr, 0);
    if (n <= 0) n = 1;
    p_ = static_cast<wchar_t*>(allocateOrDie(static_cast<size_t>(n) * sizeof(wchar_t)));
    p_[0] = L'\0';
    MultiByteToWideChar(kGbkCodePage, 0, s, -1, p_, n);
}

WideText::~WideText() { std::free(p_); }

bool gbkFromWide(const wchar_t* s, int length, Text* out) {
    *out = Text();
    if (!s || length <= 0) return true;
    // WC_NO_BEST_FIT_CHARS: a character GBK cannot hold becomes "?", as the
    // ANSI functions do, never a look-alike that could change a path.
    BOOL lossy = FALSE;
    int n = WideCharToMultiByte(kGbkCodePage, WC_NO_BEST_FIT_CHARS, s, length, nullptr, 0, "?",
                                &lossy);
    if (n <= 0) return false;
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

Text fromWide(const wchar_t* s) { return fromWide(s, s ? static_cast<int>(wcslen(s)) : 0); }

Text gbkPath(const wchar_t* path) {
    Text gbk;
    if (!path || gbkFromWide(path, static_cast<int>(wcslen(path)), &gbk)) return gbk;
    // The short (8.3) name is made of characters the long name can give up:
    // it is the same folder under a name that GBK may hold.
    DWORD n = GetShortPathNameW(path, nullptr, 0);  // includes the terminator
    if (n == 0) return Text();
    HeapBuffer<wchar_t> shortPath(static_cast<wchar_t*>(allocateOrDie(n * sizeof(wchar_t))));
    DWORD got = GetShortPathNameW(path, shortPath.get(), n);
    bool held = got > 0 && got < n && gbkFromWide(shortPath.get(), static_cast<int>(got), &gbk);
    return held ? gbk : Text();
}

bool gbkFromUtf8(const char* utf8, size_t length, Text* gbk) {
    *gbk = Text();
    if (length == 0) return true;
    int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8, static_cast<int>(length), nullptr, 0);
    if (n <= 0) return false;
    HeapBuffer<wchar_t> wide(
        static_cast<wchar_t*>(allocateOrDie(static_cast<size_t>(n) * sizeof(wchar_t))));
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8, static_cast<int>(length), wide.get(), n);
    bool held = gbkFromWide(wide.get(), n, gbk);
    if (!held) *gbk = Text();
    return held;
}
