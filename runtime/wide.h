#pragma once
// UTF-16 texts: paths and names in any script, kept as the wide Windows
// functions take them from where they are chosen to where Windows takes them.
// The class and the UTF-8 conversions are plain code (wide_text.cpp, no
// Windows calls); the GBK conversions go through code page 936 on Windows
// (wide.cpp), whatever the system's ANSI code page is.
#include <cstddef>
#include <initializer_list>

#include "runtime/text.h"

constexpr unsigned kGbkCodePage = 936;

// An owned UTF-16 text; never null to its readers (empty reads as L"").
class WideText {
public:
    WideText() = default;
    explicit WideText(const char* gbk);  // a GBK text converted
    WideText(const wchar_t* s, size_t n);
    static WideText of(const wchar_t* s);
    WideText(const WideText& o) : WideText(o.p_, o.n_) {}
    WideText(WideText&& o) noexcept : p_(o.p_), n_(o.n_) {
        o.p_ = nullptr;
        o.n_ = 0;
    }
    WideText& operator=(const WideText& o);
    WideText& operator=(WideText&& o) noexcept;
    ~WideText();

    operator const wchar_t*() const { return c_str(); }
    const wchar_t* c_str() const { return p_ ? p_ : L""; }
    const wchar_t* get() const { return c_str(); }
    size_t size() const { return n_; }
    bool empty() const { return n_ == 0; }
    wchar_t* release();                     // null when empty; the caller frees it with free()
    static WideText adopt(wchar_t* owned);  // takes over a released text

private:
    wchar_t* p_ = nullptr;
    size_t n_ = 0;
};

size_t wideLength(const wchar_t* s);  // 0 for null
WideText wideConcat(std::initializer_list<const wchar_t*> parts);  // null parts count as empty

// UTF-8 <-> UTF-16. A byte sequence that is not UTF-8 answers false and
// leaves *out empty; an unpaired surrogate is written as U+FFFD.
bool wideFromUtf8(const char* utf8, size_t length, WideText* out);
WideText wideFromUtf8(const char* utf8);  // empty when not UTF-8
Text utf8FromWide(const wchar_t* s, size_t length);
Text utf8FromWide(const wchar_t* s);

// GBK -> UTF-16; false, and *out empty, for bytes that are not GBK. Per platform.
bool wideFromGbk(const char* gbk, size_t length, WideText* out);
// UTF-16 -> GBK; characters that GBK cannot hold become "?". Per platform.
Text fromWide(const wchar_t* s);
Text fromWide(const wchar_t* s, int length);
// The same into *out; false when some character had no GBK form.
bool gbkFromWide(const wchar_t* s, int length, Text* out);
