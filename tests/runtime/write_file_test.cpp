// The write-file service: byte sets into a file, under Wine.
#include <gtest/gtest.h>

#include <windows.h>

#include "runtime/write_file.h"
#include "tests/support/test_files.h"

namespace {

// Each test gets its own temporary folder, removed with its contents when the fixture ends.
class WriteFileTest : public ::testing::Test {
protected:
    TestFolder folder;
};

TEST_F(WriteFileTest, EmptyPartsLeaveAnEmptyFile) {
    // The initialiser order is dimensions, length, data; the byte 0x55 must never reach the file.
    const ByteSetRecord lengthZero = {1, 0, {0x55}};
    const ByteSetRecord lengthNegative = {1, -5, {0x55}};
    struct Case {
        const char* name;
        const ByteSetRecord* part;
    } cases[] = {{"null", nullptr}, {"length 0", &lengthZero}, {"negative length", &lengthNegative}};
    std::string file = folder.path("empty.bin");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The file is filled first, so the empty result shows that writeFile replaced the old
        // content.
        ASSERT_TRUE(writeWholeFile(file, "older content"));
        EXPECT_TRUE(writeFile(file.c_str(), {c.part}));
        // "?" is set so the check sees the read actually replaced the string.
        std::string data = "?";
        EXPECT_TRUE(readWholeFile(file, &data));
        EXPECT_EQ(data, "");
        ASSERT_TRUE(DeleteFileW(wide(file).c_str()));
        // A missing file is created.
        EXPECT_TRUE(writeFile(file.c_str(), {c.part}));
        EXPECT_TRUE(fileExists(file));
    }
}

TEST_F(WriteFileTest, PartsFollowEachOtherWithoutTheirHeaders) {
    ByteSet first("abc", 3), second("de", 2);
    std::string file = folder.path("parts.bin");
    // The null part is skipped, no record header is written, and a part may appear twice: 3 + 2 +
    // 3 = 8 bytes.
    ASSERT_TRUE(writeFile(file.c_str(), {first.get(), nullptr, second.get(), first.get()}));
    std::string data;
    ASSERT_TRUE(readWholeFile(file, &data));
    EXPECT_EQ(data, "abcdeabc");
}

TEST_F(WriteFileTest, NameIsReadAsGbk) {
    ByteSet content("ok", 2);
    std::string file = folder.path("安装包.bin");  // GBK bytes in this build
    ASSERT_TRUE(writeFile(file.c_str(), {content.get()}));
    // The check uses the UTF-16 path, so it passes only if the GBK name was converted correctly.
    EXPECT_TRUE(exists(folder.wideRoot() + L"\\安装包.bin"));
}

TEST_F(WriteFileTest, FailuresAnswerFalse) {
    ByteSet content("data", 4);
    EXPECT_FALSE(writeFile(static_cast<const char*>(nullptr), {content.get()}));
    EXPECT_FALSE(writeFile("", {content.get()}));
    std::string missingFolder = folder.path("no such folder\\x.bin");
    EXPECT_FALSE(writeFile(missingFolder.c_str(), {content.get()}));
    // A failed write into a missing folder creates nothing.
    EXPECT_FALSE(fileExists(missingFolder));
}

TEST_F(WriteFileTest, FileOpenElsewhereIsNotShared) {
    std::string file = folder.path("busy.bin");
    ASSERT_TRUE(writeWholeFile(file, "kept"));
    // Even a holder that shares everything keeps out an exclusive opener.
    HANDLE holder = CreateFileW(wide(file).c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    ByteSet content("new", 3);
    EXPECT_FALSE(writeFile(file.c_str(), {content.get()}));
    CloseHandle(holder);
    std::string data;
    ASSERT_TRUE(readWholeFile(file, &data));
    // The file refused to writeFile still holds its old content once the holder is closed.
    EXPECT_EQ(data, "kept");
}

}  // namespace
