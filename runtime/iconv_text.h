#pragma once
// Text from one character set to another through iconv, for what runs on
// the build machine: the native builds of the reader and the packing tools.
#include <iconv.h>

#include <cstddef>
#include <string>

// Converts the `length` bytes at `in` from the character set `from` to `to`
// (iconv's names: "GBK", "UTF-8") into *out. False, with *out unchanged,
// when a character has no form in `to`, the input is not valid `from`, or
// iconv lacks the pair.
inline bool convertCharset(const char* to, const char* from, const char* in, size_t length, std::string* out) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    std::string converted(length * 4 + 4, '\0');
    char* src = const_cast<char*>(in);
    char* dst = &converted[0];
    size_t srcLeft = length, dstLeft = converted.size();
    const bool ok = iconv(cd, &src, &srcLeft, &dst, &dstLeft) != static_cast<size_t>(-1) && srcLeft == 0;
    iconv_close(cd);
    if (!ok) return false;
    converted.resize(converted.size() - dstLeft);
    out->swap(converted);
    return true;
}
