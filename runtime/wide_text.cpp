// The UTF-16 text and its UTF-8 conversions: plain code, built for Windows
// and natively alike.
#include <cstdlib>
#include <cstring>
#include <utility>

#include "runtime/fatal.h"
#include "runtime/wide.h"

// Allocates n + 1 units so the copy ends in L'\0' and c_str() can go straight to the wide Windows
// calls. A null s or an n of 0 keeps p_ null, which c_str() reads as L"". The buffer comes from
// allocateOrDie and goes back through std::free in the destructor.
WideText::WideText(const wchar_t* s, size_t n) {
    if (!s || n == 0) return;
    p_ = static_cast<wchar_t*>(allocateOrDie((n + 1) * sizeof(wchar_t)));
    std::memcpy(p_, s, n * sizeof(wchar_t));
    p_[n] = L'\0';
    n_ = n;
}

WideText WideText::of(const wchar_t* s) { return WideText(s, wideLength(s)); }

// Copies into a temporary and then move-assigns it. The move swaps, so the old buffer ends up in
// the temporary and is freed when the temporary dies.
WideText& WideText::operator=(const WideText& o) {
    if (this != &o) *this = WideText(o);
    return *this;
}

// Swaps instead of freeing. o takes this text's old buffer and frees it in its own destructor, so
// o is left holding the old text, not an empty one.
WideText& WideText::operator=(WideText&& o) noexcept {
    std::swap(p_, o.p_);
    std::swap(n_, o.n_);
    return *this;
}

WideText::~WideText() { std::free(p_); }

wchar_t* WideText::release() {
    wchar_t* p = p_;
    p_ = nullptr;
    n_ = 0;
    return p;
}

// The length is counted again up to the first L'\0'. An empty buffer is freed at once, so an empty
// WideText holds null, just as a default-constructed one does.
WideText WideText::adopt(wchar_t* owned) {
    WideText t;
    t.p_ = owned;
    t.n_ = wideLength(owned);
    if (t.n_ == 0) {
        std::free(owned);
        t.p_ = nullptr;
    }
    return t;
}

size_t wideLength(const wchar_t* s) {
    size_t n = 0;
    while (s && s[n]) ++n;
    return n;
}

// Makes two passes over the same parts: the first sums the lengths for one allocation, the second
// copies. For {L"ab", nullptr, L"c"}, n is 3, four units are allocated and the text is "abc". When
// every part is null or empty, the result is an empty text and nothing is allocated.
WideText wideConcat(std::initializer_list<const wchar_t*> parts) {
    size_t n = 0;
    for (const wchar_t* p : parts) n += wideLength(p);
    if (n == 0) return WideText();
    auto* buffer = static_cast<wchar_t*>(allocateOrDie((n + 1) * sizeof(wchar_t)));
    wchar_t* out = buffer;
    for (const wchar_t* p : parts) {
        size_t length = wideLength(p);
        if (length) std::memcpy(out, p, length * sizeof(wchar_t));
        out += length;
    }
    *out = L'\0';
    return WideText::adopt(buffer);
}

namespace {

// The code point of the UTF-8 sequence at s[0..length), and its byte count
// in *used; -1 for a sequence that is not UTF-8 (overlong, a surrogate,
// beyond U+10FFFF, cut short).
long decodeUtf8(const unsigned char* s, size_t length, size_t* used) {
    const unsigned char lead = s[0];
    // The lead byte gives the sequence length: 0xxxxxxx is 1, 110xxxxx is 2, 1110xxxx is 3 and
    // 11110xxx is 4. A continuation byte 10xxxxxx, or a lead of 0xF8 or above, gives 0 and is
    // refused.
    size_t n = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 0;
    if (n == 0 || n > length) return -1;
    static const long kLeadMask[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    // Holds the least code point each length may carry. C0 80 decodes to 0 in two bytes, is below
    // 0x80, and is refused as overlong.
    static const long kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    long c = lead & kLeadMask[n];
    for (size_t i = 1; i < n; ++i) {
        if ((s[i] & 0xC0) != 0x80) return -1;
        c = (c << 6) | (s[i] & 0x3F);
    }
    if (c < kSmallest[n] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return -1;
    *used = n;
    return c;
}

}  // namespace

bool wideFromUtf8(const char* utf8, size_t length, WideText* out) {
    *out = WideText();
    if (!utf8 || length == 0) return true;
    // At most one UTF-16 unit per byte.
    auto* buffer = static_cast<wchar_t*>(allocateOrDie((length + 1) * sizeof(wchar_t)));
    size_t n = 0;
    const auto* s = reinterpret_cast<const unsigned char*>(utf8);
    for (size_t at = 0; at < length;) {
        size_t used = 0;
        long c = decodeUtf8(s + at, length - at, &used);
        // One bad sequence anywhere fails the whole text, and *out stays empty from the reset
        // above.
        if (c < 0) {
            std::free(buffer);
            return false;
        }
        // Above the BMP a surrogate pair is written. For U+1F600, subtracting 0x10000 leaves
        // 0xF600, so the units are 0xD800 + 0x3D = 0xD83D and 0xDC00 + 0x200 = 0xDE00.
        if (c >= 0x10000) {
            buffer[n++] = static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10));
            buffer[n++] = static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            buffer[n++] = static_cast<wchar_t>(c);
        }
        at += used;
    }
    *out = WideText(buffer, n);
    std::free(buffer);
    return true;
}

WideText wideFromUtf8(const char* utf8) {
    WideText wide;
    wideFromUtf8(utf8, utf8 ? std::strlen(utf8) : 0, &wide);
    return wide;
}

Text utf8FromWide(const wchar_t* s, size_t length) {
    if (!s || length == 0) return Text();
    // At most three bytes per UTF-16 unit (a pair's four bytes take two units).
    char* buffer = static_cast<char*>(allocateOrDie(length * 3 + 1));
    size_t n = 0;
    for (size_t i = 0; i < length; ++i) {
        unsigned long c = static_cast<unsigned long>(s[i]) & 0xFFFF;
        // Past the last unit next is 0, so a high surrogate in the last place falls through to the
        // U+FFFD branch.
        const unsigned long next = i + 1 < length ? static_cast<unsigned long>(s[i + 1]) & 0xFFFF : 0;
        if (c >= 0xD800 && c <= 0xDBFF && next >= 0xDC00 && next <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (next - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            buffer[n++] = static_cast<char>(c);
        } else if (c < 0x800) {
            buffer[n++] = static_cast<char>(0xC0 | (c >> 6));
            buffer[n++] = static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            buffer[n++] = static_cast<char>(0xE0 | (c >> 12));
            buffer[n++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            buffer[n++] = static_cast<char>(0x80 | (c & 0x3F));
        } else {
            buffer[n++] = static_cast<char>(0xF0 | (c >> 18));
            buffer[n++] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            buffer[n++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            buffer[n++] = static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    Text text(buffer, n);
    std::free(buffer);
    return text;
}

Text utf8FromWide(const wchar_t* s) { return utf8FromWide(s, wideLength(s)); }
