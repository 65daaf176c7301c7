// Texts, text arrays, byte sets and the GBK <-> UTF-16 conversion. The
// program runs once in a Chinese and once in a Western Wine locale: the
// answers must not change.
#include <gtest/gtest.h>

#include <windows.h>
#include <psapi.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/text.h"
#include "runtime/wide.h"

namespace {

// TextArray members are numbered from 1, so the loop runs from 1 through count() inclusive.
std::vector<std::string> parts(const TextArray& a) {
    std::vector<std::string> v;
    for (int32_t i = 1; i <= a.count(); ++i) v.push_back(a.at(i));
    return v;
}

struct SplitCase {
    const char* text;
    std::vector<std::string> expected;
};

TEST(SplitText, FollowsTheSeparatorRules) {
    // Rules traced here: a trailing separator adds no empty last part; a lone "|" still gives one
    // empty part; empty and null texts give none; and a GBK second byte equal to "|" never splits.
    const SplitCase cases[] = {
        {"a|b|", {"a", "b"}},
        {"a||b", {"a", "", "b"}},
        {"|a", {"", "a"}},
        {"|", {""}},
        {"", {}},
        {nullptr, {}},
        {"A亅B", {"A亅B"}},           // 亅 is 0x81 0x7C: its second byte is "|"
        {"甲|亅|", {"甲", "亅"}},
        {"x|\x81", {"x", "\x81"}},    // a lead byte before the NUL ends the scan
    };
    for (const SplitCase& c : cases) {
        TextArray a = splitText(c.text, "|");
        // Even an empty result is a one-dimensional array.
        EXPECT_EQ(a.record()->dimensions, 1) << (c.text ? c.text : "(null)");
        // A null text is shown as "(null)" because streaming a null char pointer is undefined.
        EXPECT_EQ(parts(a), c.expected) << (c.text ? c.text : "(null)");
    }
}

TEST(SplitText, ProductListOfRowZero) {
    TextArray names = splitText(
        "Zorvane工具01|Zorvane工具02|Zorvane工具03|Zorvane工具04|Zorvane工具05|Zorvane工具06|"
        "Zorvane工具07|Zorvane工具08|Zorvane工具09|Zorvane工具10|Zorvane工具11|Zorvane工具12|"
        "Zorvane工具13|Zorvane工具14|Zorvane工具15",
        "|");
    EXPECT_EQ(names.count(), 15);
    // at(11) is the eleventh name, because indices start at 1.
    EXPECT_STREQ(names.at(11), "Zorvane工具11");
}

TEST(Texts, NullAndEmptyAreTheSameText) {
    EXPECT_TRUE(Text("").empty());
    // An empty text is held as a null pointer, so "" and null are one value.
    EXPECT_EQ(Text("").get(), nullptr);
    EXPECT_STREQ(Text().c_str(), "");
    EXPECT_TRUE(textEmpty(nullptr));
    EXPECT_FALSE(textEmpty("a"));
    // concat skips null and empty parts alike.
    EXPECT_STREQ(concat({nullptr, "C:\\", "", "软件"}).c_str(), "C:\\软件");
    EXPECT_TRUE(concat({nullptr, ""}).empty());
}

TEST(Texts, LeftCountsBytesNotCharacters) {
    EXPECT_STREQ(leftBytes("E:\\软件", 1).c_str(), "E");
    // With n = 1 only the lead byte B0 of a two-byte character is kept.
    EXPECT_STREQ(leftBytes("安装", 1).c_str(), "\xB0");  // half of 安 (B0 B2)
    EXPECT_TRUE(leftBytes(nullptr, 1).empty());
    // A count beyond the length gives the whole text.
    EXPECT_STREQ(leftBytes("ab", 9).c_str(), "ab");
}

TEST(Texts, BackslashIsFoundOnlyAsAWholeCharacter) {
    EXPECT_TRUE(endsWithBackslash("C:\\Temp\\"));
    EXPECT_FALSE(endsWithBackslash("C:\\Temp"));
    // 0xD7 0x5C is one two-byte character whose second byte equals "\", so the text does not end
    // in a backslash.
    EXPECT_FALSE(endsWithBackslash("D:\\" "\xD7\x5C"));  // a GBK character ending in 0x5C
    EXPECT_FALSE(endsWithBackslash(nullptr));
}

// The buffer holds 11 bytes and the NUL. "代码-42|0" takes 4 + 3 + 1 + 1 = 9 bytes in GBK, so only
// "ab" of "abcdef" fits.
TEST(Texts, FixedTextCutsWhatDoesNotFit) {
    char buffer[12];
    FixedText t(buffer, sizeof buffer);
    t.append("代码").appendDecimal(-42).append("|").appendDecimal(0);
    EXPECT_STREQ(t.c_str(), "代码-42|0");
    t.append("abcdef");
    EXPECT_STREQ(t.c_str(), "代码-42|0ab");  // 11 bytes and the NUL
    char big[32];
    // INT64_MIN needs 20 characters, including its minus sign, and has no positive counterpart to
    // negate, so it is tested on its own.
    EXPECT_STREQ(FixedText(big, sizeof big).appendDecimal(INT64_MIN).c_str(), "-9223372036854775808");
}

TEST(ByteSets, RecordLayoutAndOwnership) {
    // An empty byte set has no record at all.
    EXPECT_EQ(ByteSet(nullptr, 0).get(), nullptr);
    const uint8_t bytes[] = {1, 2, 3};
    ByteSet b(bytes, 3);
    ASSERT_NE(b.get(), nullptr);
    // The record holds dimensions, then length, then the bytes, and is built on the heap, so it is
    // not a constant.
    EXPECT_EQ(b.get()->dimensions, 1);
    EXPECT_EQ(b.get()->length, 3);
    EXPECT_EQ(std::memcmp(b.data(), bytes, 3), 0);
    EXPECT_FALSE(isConstantAddress(b.get()));
}

// A constant record of the program, like the embedded pictures.
const struct {
    // The fields follow ByteSetRecord's order, so the reinterpret_cast below reads them as a
    // record.
    int32_t dimensions = 1, length = 4;
    uint8_t data[4] = {9, 8, 7, 6};
} kConstantRecord;

TEST(ByteSets, ReleasingAConstantLeavesItIntact) {
    auto* rec = reinterpret_cast<const ByteSetRecord*>(&kConstantRecord);
    EXPECT_TRUE(isConstantAddress(rec));
    // Releasing a record or a text that lies in the program's image must do nothing; the checks
    // below show it is unchanged.
    releaseByteSet(rec);
    freeText(const_cast<char*>("constant text"));
    EXPECT_EQ(rec->length, 4);
    EXPECT_EQ(rec->data[3], 6);
}

// Constant: anywhere in the program's image as the system reports it (not
// as isConstantAddress reads it), and nowhere else.
TEST(ConstantAddresses, AreThoseOfTheProgramsImage) {
    // The system's own view of the image: base address and SizeOfImage.
    MODULEINFO image = {};
    ASSERT_TRUE(GetModuleInformation(GetCurrentProcess(), GetModuleHandleW(nullptr), &image,
                                     sizeof image));
    const uintptr_t base = reinterpret_cast<uintptr_t>(image.lpBaseOfDll);
    // `end` is one past the last byte of the image.
    const uintptr_t end = base + image.SizeOfImage;
    void* heap = std::malloc(16);
    int onStack = 0;
    const struct {
        const char* what;
        const void* address;
        bool constant;
    } cases[] = {
        {"the image's first byte", reinterpret_cast<const void*>(base), true},
        {"its last byte", reinterpret_cast<const void*>(end - 1), true},
        {"the byte after it", reinterpret_cast<const void*>(end), false},
        {"the byte before it", reinterpret_cast<const void*>(base - 1), false},
        {"a text literal", "constant text", true},
        {"a constant record", &kConstantRecord, true},
        {"a heap block", heap, false},
        {"a local variable", &onStack, false},
        {"null", nullptr, false},
    };
    // Both edges and the bytes just outside them are checked, together with a literal, a heap
    // block, a stack variable and null.
    for (const auto& c : cases) EXPECT_EQ(isConstantAddress(c.address), c.constant) << c.what;
    std::free(heap);
}

// The conversion must give the same answers in the Western locale, where the ANSI code page is not
// 936.
TEST(WideTexts, ConversionUsesCodePage936WhateverTheSystemSays) {
    EXPECT_STREQ(WideText("安装程序").get(), L"安装程序");
    EXPECT_STREQ(WideText(nullptr).get(), L"");
    EXPECT_STREQ(fromWide(L"请选择安装位置").c_str(), "请选择安装位置");
    // A character GBK cannot hold becomes "?", as the ANSI functions do.
    EXPECT_STREQ(fromWide(L"a\xD55C" L"b").c_str(), "a?b");
    EXPECT_TRUE(fromWide(L"").empty());
}

TEST(WideTexts, TheLocaleOfThisRunIsTheOneAsked) {
    std::wstring lang;
    wchar_t buffer[64];
    if (GetEnvironmentVariableW(L"LC_ALL", buffer, 64)) lang = buffer;
    // rfind(…, 0) == 0 tests the prefix. With LC_ALL unset nothing is checked; another locale must
    // not have code page 936.
    if (lang.rfind(L"zh_CN", 0) == 0) {
        EXPECT_EQ(GetACP(), 936u);
    } else if (!lang.empty()) {
        EXPECT_NE(GetACP(), 936u);
    }
}

// Draws a text into a small bitmap and answers its pixels.
std::vector<uint32_t> render(const wchar_t* text) {
    // The negative height makes the 32-bit bitmap top-down, so row 0 is the top of the 120 × 24
    // image.
    const int w = 120, h = 24;
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bmp = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ oldBmp = SelectObject(dc, bmp);
    // Antialiasing is off, so two drawings of the same glyphs give the very same pixels.
    HFONT font = CreateFontW(-16, 0, 0, 0, 400, 0, 0, 0, DEFAULT_CHARSET, 0, 0, NONANTIALIASED_QUALITY,
                             0, L"SimSun");
    HGDIOBJ oldFont = SelectObject(dc, font);
    RECT rc = {0, 0, w, h};
    FillRect(dc, &rc, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetBkMode(dc, TRANSPARENT);
    DrawTextW(dc, text, -1, &rc, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
    // Drawing must be finished before the DIB bits are copied.
    GdiFlush();
    std::vector<uint32_t> pixels(static_cast<const uint32_t*>(bits),
                                 static_cast<const uint32_t*>(bits) + w * h);
    // The old objects are selected back before the font and bitmap are deleted.
    SelectObject(dc, oldFont);
    SelectObject(dc, oldBmp);
    DeleteObject(font);
    DeleteObject(bmp);
    DeleteDC(dc);
    return pixels;
}

TEST(WideTexts, GbkTextsDrawTheSameGlyphsAsTheirUnicode) {
    std::vector<uint32_t> fromGbk = render(WideText("安装目录：").get());
    std::vector<uint32_t> reference = render(L"安装目录：");
    EXPECT_EQ(fromGbk, reference);
    size_t inked = 0;
    // Only the colour bytes are compared; a pixel counts as inked when it is not pure white.
    for (uint32_t p : reference) inked += (p & 0xFFFFFF) != 0xFFFFFF;
    EXPECT_GT(inked, 40u);  // real glyphs, not empty boxes or nothing
    // Text drawn as real glyphs must differ from a row of box characters.
    EXPECT_NE(reference, render(L"□□□□□"));
}

}  // namespace
