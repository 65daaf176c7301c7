// The installer's pure rules: brand table, disk figures, drive choice, the
// folder browser's answer and temporary-archive names.
#include <gtest/gtest.h>

#include <cstring>

#include "app/install_rules.h"

namespace {

// Numbers -1 to 30 are probed; a row must exist for exactly 0 to 23 minus 6, 12 and 18, which
// gives 24 − 3 = 21 rows, as the final count confirms.
TEST(BrandTable, HasTwentyOneRowsOfTheStatedForm) {
    int rows = 0;
    for (int32_t number = -1; number <= 30; ++number) {
        const BrandRow* row = findBrandRow(number);
        bool expected = number >= 0 && number <= 23 && number != 6 && number != 12 && number != 18;
        ASSERT_EQ(row != nullptr, expected) << number;
        if (!row) continue;
        ++rows;
        EXPECT_TRUE(endsWithBackslash(row->companyFolder)) << number;
        // Product lists are split on "|"; row 0 must hold 15 names, and every other row 1 or 11.
        int32_t names = splitText(row->productList, "|").count();
        if (number == 0) EXPECT_EQ(names, 15);
        else EXPECT_TRUE(names == 1 || names == 11) << number;
    }
    EXPECT_EQ(rows, 21);
    EXPECT_STREQ(findBrandRow(0)->companyFolder, "Zorvane软件\\");
}

// The cases show used = (total − available) and free = totalFree, each divided by 1048576 and
// truncated. 1048575999 free bytes give 999 MB and pick C:, while 1048576000 give 1000 MB and pick
// D:.
TEST(DiskFigures, TruncatingMegabytesDecideTheDrive) {
    struct Case {
        int64_t available, total, totalFree;
        int64_t usedMB, freeMB, totalMB;
        const wchar_t* drive;
    } cases[] = {
        {1048576000, 2097152000, 1048576000, 1000, 1000, 2000, L"D:\\"},  // exactly 1000 MB
        {1048575999, 2097152000, 1048575999, 1000, 999, 2000, L"C:\\"},   // one byte less
        {0, 0, 0, 0, 0, 0, L"C:\\"},                                      // no D: at all
        {10485760, 4194304000, 2097152000, 3990, 2000, 4000, L"D:\\"},    // small quota, free disk
    };
    // A missing D: reads as all zeros and falls back to C:. A 10 MB quota with 2000 MB free on the
    // disk still picks D:, since the drive is chosen from freeMB alone.
    for (const Case& c : cases) {
        DiskFigures f = megabytesFromBytes(c.available, c.total, c.totalFree);
        EXPECT_EQ(f.usedMB, c.usedMB);
        EXPECT_EQ(f.freeMB, c.freeMB);
        EXPECT_EQ(f.totalMB, c.totalMB);
        EXPECT_STREQ(chooseDriveRoot(f.freeMB), c.drive);
    }
}

// Blanks, ASCII or U+3000, are trimmed from the display name. A "?" in it, or a failed path
// lookup, answers empty. An item without a path becomes two backslashes plus its name, unless the
// name is blank (Cancel).
TEST(FolderBrowser, AnswerFollowsTheDisplayNameAndPath) {
    struct Case {
        const wchar_t* displayName;
        bool chosen;
        const wchar_t* path;
        const wchar_t* answer;
    } cases[] = {
        {L"Soft", true, L"E:\\Soft", L"E:\\Soft"},
        {L"本地磁盘 (E:)", true, L"E:\\", L"E:"},                 // a drive root loses its "\"
        {L"  Soft  ", true, L"E:\\Soft", L"E:\\Soft"},
        {L"\x3000Soft\x3000", true, L"E:\\Soft", L"E:\\Soft"},  // full-width spaces
        {L" a?b ", true, L"E:\\a?b", L""},                         // "?" means no choice
        {L"Soft", true, nullptr, L""},                               // the path lookup failed
        {L"                ", false, nullptr, L""},                  // Cancel
        {L"server", false, nullptr, L"\\\\server"},               // a non-file-system item
        // Names in any script are answered as they are.
        {L"S\x00F8ren", true, L"E:\\S\x00F8ren", L"E:\\S\x00F8ren"},
        {L"\xD83D\xDE00", true, L"E:\\\xD83D\xDE00", L"E:\\\xD83D\xDE00"},
    };
    // The streamed row index names the failing case.
    for (const Case& c : cases)
        EXPECT_STREQ(folderBrowserAnswer(c.displayName, c.chosen, c.path).c_str(), c.answer) << (&c - cases);
}

TEST(TrimBlanks, AsciiAndFullWidthSpaces) {
    // Only the ends are trimmed, so the inner space of "x y" stays; a null or all-blank input
    // gives an empty string.
    EXPECT_STREQ(trimBlanks(L"  \x3000 x y \x3000").c_str(), L"x y");
    EXPECT_STREQ(trimBlanks(L"\x554A").c_str(), L"\x554A");
    EXPECT_TRUE(trimBlanks(L"   ").empty());
    EXPECT_TRUE(trimBlanks(nullptr).empty());
}

// Counter 0 gives plain "tool.zip" and any other counter n gives "tool-n.zip", so each counter
// yields its own name.
TEST(ArchiveName, CandidatesNeverRepeat) {
    EXPECT_STREQ(archiveCandidate(L"C:\\Temp\\", 0).c_str(), L"C:\\Temp\\tool.zip");
    EXPECT_STREQ(archiveCandidate(L"E:\\", 0).c_str(), L"E:\\tool.zip");
    EXPECT_STREQ(archiveCandidate(L"E:\\", 12).c_str(), L"E:\\tool-12.zip");
    EXPECT_STREQ(archiveCandidate(L"E:\\", 99).c_str(), L"E:\\tool-99.zip");
}

// The answer is the drive letter, colon, backslash and first name. A bare root, an empty first
// name, a missing backslash or letter, a UNC path, or an empty or null path each give an empty
// string.
TEST(FolderAtDriveRoot, IsTheFirstNameBelowTheDrive) {
    struct Case {
        const wchar_t* path;
        const wchar_t* folder;
    } cases[] = {
        {L"C:\\Zorvane软件\\Zorvane工具11", L"C:\\Zorvane软件"},
        {L"E:\\Zorvane工具11", L"E:\\Zorvane工具11"},
        {L"d:\\Soft\\a\\Zorvane工具11", L"d:\\Soft"},
        {L"C:\\S\x00F8ren ApS\\Acme Viewer", L"C:\\S\x00F8ren ApS"},
        {L"C:\\", L""},
        {L"C:\\\\x", L""},
        {L"C:x", L""},
        {L":\\x", L""},
        {L"\\\\server\\share\\x", L""},
        {L"", L""},
    };
    for (const Case& c : cases) EXPECT_STREQ(folderAtDriveRoot(c.path).c_str(), c.folder) << (&c - cases);
    EXPECT_STREQ(folderAtDriveRoot(nullptr).c_str(), L"");
}

}  // namespace
