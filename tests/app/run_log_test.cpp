// The run log under Wine: a UTF-8 file with a byte-order mark, one stamped
// line per call, GBK texts converted, Windows errors with number and text,
// nothing written without an open log, a file that cannot be created.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "app/run_log.h"
#include "tests/support/test_files.h"

namespace {

// "YYYY-MM-DD hh:mm:ss.mmm  " in front of every line.
bool stamped(const std::string& line) {
    const char pattern[] = "dddd-dd-dd dd:dd:dd.ddd  ";
    if (line.size() < sizeof pattern - 1) return false;
    for (size_t i = 0; i + 1 < sizeof pattern; ++i) {
        bool digit = line[i] >= '0' && line[i] <= '9';
        if (pattern[i] == 'd' ? !digit : line[i] != pattern[i]) return false;
    }
    return true;
}

class RunLog : public testing::Test {
protected:
    void TearDown() override { closeRunLog(); }
    TestFolder folder;
};

TEST_F(RunLog, LinesAreStampedUtf8AfterAByteOrderMark) {
    const std::string path = folder.path("运行 日志.log");
    ASSERT_TRUE(writeWholeFile(path, "an older log that is replaced"));
    ASSERT_TRUE(openRunLog(wide(path).c_str()));
    EXPECT_TRUE(runLogOpen());
    logLine({"安装目录：", "C:\\Zorvane软件\\工具", nullptr, " (1)"});
    logWindowsError({"失败：", "C:\\a.txt"}, ERROR_SHARING_VIOLATION);
    logLine({});
    closeRunLog();
    EXPECT_FALSE(runLogOpen());

    std::string bytes;
    ASSERT_TRUE(readWholeFile(path, &bytes));
    ASSERT_EQ(bytes.compare(0, 3, "\xEF\xBB\xBF"), 0);
    std::string lines[3];
    size_t at = 3;
    for (std::string& line : lines) {
        size_t end = bytes.find("\r\n", at);
        ASSERT_NE(end, std::string::npos);
        line = bytes.substr(at, end - at);
        at = end + 2;
        EXPECT_TRUE(stamped(line)) << line;
    }
    EXPECT_EQ(at, bytes.size());
    // UTF-8 of 安装目录：C:\Zorvane软件\工具 (1), spelt out in bytes.
    EXPECT_EQ(lines[0].substr(25),
              "\xE5\xAE\x89\xE8\xA3\x85\xE7\x9B\xAE\xE5\xBD\x95\xEF\xBC\x9A"
              "C:\\Zorvane\xE8\xBD\xAF\xE4\xBB\xB6\\\xE5\xB7\xA5\xE5\x85\xB7 (1)");
    const std::string error = "C:\\a.txt: Windows error 32: ";
    size_t found = lines[1].find(error);
    ASSERT_NE(found, std::string::npos) << lines[1];
    EXPECT_GT(lines[1].size(), found + error.size()) << "no system text";
    EXPECT_EQ(lines[1].back() == ' ' || lines[1].back() == '\n', false);
    EXPECT_EQ(lines[2].size(), 25u);
}

TEST_F(RunLog, NothingIsWrittenWithoutAnOpenLog) {
    EXPECT_FALSE(runLogOpen());
    logLine({"nowhere"});
    logWindowsError({"nowhere"}, 5);
    const std::string missing = folder.path("no such folder\\x.log");
    EXPECT_FALSE(openRunLog(wide(missing).c_str()));
    EXPECT_FALSE(runLogOpen());
    EXPECT_FALSE(fileExists(missing));
}

}  // namespace
