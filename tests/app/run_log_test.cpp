// The run log under Wine: a UTF-8 file with a byte-order mark, one stamped
// line per call, GBK and UTF-16 parts converted, Windows errors with number
// and text, the exit code last, nothing written without an open log or after
// its last line, a file that cannot be created.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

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

bool openLog(const std::string& path) {
    std::wstring name = wide(path);
    return openRunLog(name.data(), name.size());
}

// The lines after the byte-order mark, each without its CRLF.
std::vector<std::string> linesOf(const std::string& path) {
    std::string bytes;
    std::vector<std::string> lines;
    if (!readWholeFile(path, &bytes) || bytes.compare(0, 3, "\xEF\xBB\xBF") != 0) return lines;
    for (size_t at = 3; at < bytes.size();) {
        size_t end = bytes.find("\r\n", at);
        if (end == std::string::npos) end = bytes.size();
        lines.push_back(bytes.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

class RunLog : public testing::Test {
protected:
    void TearDown() override { closeRunLog(0); }
    TestFolder folder;
};

TEST_F(RunLog, LinesAreStampedUtf8AfterAByteOrderMark) {
    const std::string path = folder.path("运行 日志.log");
    ASSERT_TRUE(writeWholeFile(path, "an older log that is replaced"));
    ASSERT_TRUE(openLog(path));
    logLine({"安装目录：", L"C:\\S\x00F8ren\\工具", static_cast<const char*>(nullptr), " (1)"});
    logWindowsError({"失败：", "C:\\a.txt"}, ERROR_SHARING_VIOLATION);
    logLine({});
    closeRunLog(1602);
    logLine({"after the last line"});

    std::vector<std::string> lines = linesOf(path);
    ASSERT_EQ(lines.size(), 4u);
    for (const std::string& line : lines) EXPECT_TRUE(stamped(line)) << line;
    // UTF-8 of 安装目录：C:\Søren\工具 (1), spelt out in bytes.
    EXPECT_EQ(lines[0].substr(25),
              "\xE5\xAE\x89\xE8\xA3\x85\xE7\x9B\xAE\xE5\xBD\x95\xEF\xBC\x9A"
              "C:\\S\xC3\xB8ren\\\xE5\xB7\xA5\xE5\x85\xB7 (1)");
    const std::string error = "C:\\a.txt: Windows error 32: ";
    size_t found = lines[1].find(error);
    ASSERT_NE(found, std::string::npos) << lines[1];
    EXPECT_GT(lines[1].size(), found + error.size()) << "no system text";
    EXPECT_EQ(lines[1].back() == ' ' || lines[1].back() == '\n', false);
    EXPECT_EQ(lines[2].size(), 25u);
    // 退出代码：1602
    EXPECT_EQ(lines[3].substr(25), "\xE9\x80\x80\xE5\x87\xBA\xE4\xBB\xA3\xE7\xA0\x81\xEF\xBC\x9A" "1602");
}

// A thread still logging while the log is closed: every line lands whole
// before the exit code's, none after it.
TEST_F(RunLog, TheExitCodeIsTheLastLineWhileOthersWrite) {
    const std::string path = folder.path("busy.log");
    ASSERT_TRUE(openLog(path));
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        while (!stop) logLine({"line from the worker"});
    });
    Sleep(50);
    closeRunLog(1603);
    stop = true;
    writer.join();
    std::vector<std::string> lines = linesOf(path);
    ASSERT_GE(lines.size(), 2u);
    for (size_t i = 0; i + 1 < lines.size(); ++i) EXPECT_EQ(lines[i].substr(25), "line from the worker");
    EXPECT_EQ(lines.back().substr(lines.back().size() - 4), "1603");
}

TEST_F(RunLog, NothingIsWrittenWithoutAnOpenLog) {
    logLine({"nowhere"});
    logWindowsError({"nowhere"}, 5);
    const std::string missing = folder.path("no such folder\\x.log");
    EXPECT_FALSE(openLog(missing));
    EXPECT_FALSE(fileExists(missing));
}

}  // namespace
