// Process-level behaviour of the runtime: the exit operation, the runtime
// error box and event suppression, seen from outside the probe program.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/support/gui_driver.h"
#include "tests/support/test_files.h"

namespace {

// Result of one probe run. `exited` is false when the probe did not end within the wait, and
// `exitCode` then keeps its 0. `marker` holds whatever the probe wrote to its marker file.
struct ProbeRun {
    DWORD exitCode = 0;
    bool exited = false;
    std::string marker;
};

// GetTempFileNameW with 0 creates an empty file under a new unique name. Deleting it keeps only
// the name, so a probe that writes nothing leaves no file, and readFileBytes then answers "".
std::wstring markerFile() {
    wchar_t folder[MAX_PATH], path[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    GetTempFileNameW(folder, L"prb", 0, path);
    DeleteFileW(path);
    return path;
}


// Runs the probe; when `box` is given, waits for the runtime-error box,
// reads it and closes it with its OK button.
ProbeRun runProbe(const std::wstring& args, MessageBoxSeen* box = nullptr) {
    std::wstring marker = markerFile();
    DrivenProcess p;
    ProbeRun run;
    // The program path is quoted so that a folder with spaces stays one argument, and the marker
    // path comes last, also quoted.
    EXPECT_TRUE(p.start(L"\"" + programFolder() + L"runtime_probe.exe\" " + args + L" \"" +
                        marker + L"\""));
    // The box must be answered before waiting for the exit: the probe stays blocked on it, and
    // waitExit would otherwise time out after 30 s with `exited` false.
    if (box) {
        *box = waitMessageBox(p);
        EXPECT_NE(box->box, nullptr);
        if (box->box) {
            EXPECT_TRUE(clickMessageBoxButton(box->box, IDOK));
        }
    }
    run.exited = p.waitExit(30000, &run.exitCode);
    // The marker is read only after the exit, so every line the probe wrote is already in the
    // file.
    run.marker = readFileBytes(marker);
    DeleteFileW(marker.c_str());
    return run;
}

TEST(ExitOperation, WorkerExitRunsCleanUpOnceOnTheMainThread) {
    ProbeRun run = runProbe(L"exit-on-worker 42");
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.exitCode, 42u);
    // A single "cleanup main" line shows the clean-up ran once and on the main thread, although
    // the exit was asked from a worker.
    EXPECT_EQ(run.marker, "cleanup main\n");
}

TEST(ExitOperation, SecondExitDuringExitDoesNotRunCleanUpAgain) {
    ProbeRun run = runProbe(L"exit-in-cleanup");
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.exitCode, 7u);
    // The exit asked inside the clean-up gives the process its code, 7, but adds no second
    // clean-up line.
    EXPECT_EQ(run.marker, "cleanup main\n");
}

TEST(ExitOperation, EventsAfterTheExitBeganReachNoHandler) {
    ProbeRun run = runProbe(L"event-after-exit");
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.exitCode, 0u);
    // Order matters: the event before the exit reaches its handler, while the one raised after the
    // clean-up is only dropped.
    EXPECT_EQ(run.marker, "handler ran\nevent delivered\ncleanup main\nevent dropped\n");
}

// Alt+F4, or a close asked from outside, is the cancel control's click (its
// press and release events, then the clean-up of the exit), not the end of
// the window and its message loop.
TEST(Keyboard, AltF4AndCloseRaiseTheCancelControl) {
    // Two rounds, each with a fresh process and marker: first the real Alt+F4 chord, then a posted
    // WM_CLOSE.
    for (bool keys : {true, false}) {
        std::wstring marker = markerFile();
        DrivenProcess p;
        ASSERT_TRUE(p.start(L"\"" + programFolder() + L"runtime_probe.exe\" cancel \"" + marker + L"\""));
        HWND window = nullptr;
        // The first visible top-level window of the probe is taken as soon as one exists.
        ASSERT_TRUE(waitUntil([&] {
            std::vector<HWND> windows = topLevelWindows(p.id());
            window = windows.empty() ? nullptr : windows[0];
            return window != nullptr;
        }));
        if (keys) {
            // The chord goes to the real keyboard, so the window must be in the foreground to
            // receive it.
            SetForegroundWindow(window);
            pressChord(VK_MENU, VK_F4);
        } else {
            PostMessageW(window, WM_CLOSE, 0, 0);
        }
        DWORD code = 1;
        ASSERT_TRUE(p.waitExit(30000, &code));
        EXPECT_EQ(code, 0u);
        // The streamed name tells which of the two rounds failed.
        EXPECT_EQ(readFileBytes(marker), "cancel pressed\ncancel released\ncleanup main\n")
            << (keys ? "Alt+F4" : "WM_CLOSE");
        DeleteFileW(marker.c_str());
    }
}

// One runtime error: `name` becomes the test's suffix, `args` goes to the probe, and `text` is the
// exact text expected in the box's static control.
struct ErrorCase {
    const char* name;
    const wchar_t* args;
    const wchar_t* text;
};

// Some expected texts carry an error-code line before the message and others carry only the
// message; every line ends in \r\n.
const ErrorCase kErrorCases[] = {
    {"CodeAndMessage", L"runtime-error", L"运行时出错!\r\n\r\n错误代码：3\r\n\r\n错误信息：探针消息\r\n"},
    {"IndexBelowOne", L"index ZERO", L"运行时出错!\r\n\r\n错误代码：4\r\n\r\n错误信息：数组成员引用下标必须大于等于1\r\n"},
    {"IndexAboveCount", L"index ABOVE", L"运行时出错!\r\n\r\n错误代码：1\r\n\r\n错误信息：数组成员引用下标超出定义范围\r\n"},
    {"WriteToMissingWindow", L"fatal WRITE", L"运行时出错!\r\n\r\n错误信息：未载入欲访问窗口组件所在的窗口\r\n"},
    {"HandleOfMissingControl", L"fatal HANDLE", L"运行时出错!\r\n\r\n错误信息：指定窗口或窗口组件不存在或尚未载入\r\n"},
    {"EventFromMissingWindow", L"fatal EVENT", L"运行时出错!\r\n\r\n错误信息：未找到引发事件的窗口\r\n"},
    {"EventFromMissingControl", L"fatal EVENTCONTROL",
     L"运行时出错!\r\n\r\n错误信息：未找到引发事件的窗口组件\r\n"},
    {"CaptionOfDestroyedLabel", L"fatal GONE", L"运行时出错!\r\n\r\n错误信息：指定窗口尚未载入\r\n"},
    {"HiddenWindowNotCreated", L"no-hidden-window",
     L"运行时出错!\r\n\r\n错误信息：无法创建主线程的消息窗口\r\n"},
};

class RuntimeError : public testing::TestWithParam<ErrorCase> {};

TEST_P(RuntimeError, ShowsItsBoxThenEndsWithMinusOneWithoutCleanUp) {
    MessageBoxSeen box;
    ProbeRun run = runProbe(GetParam().args, &box);
    EXPECT_EQ(box.title, L"错误");
    EXPECT_EQ(box.text, GetParam().text);
    ASSERT_TRUE(run.exited);
    // 0xFFFFFFFF is -1 read as an unsigned DWORD exit code. The empty marker shows no clean-up
    // ran.
    EXPECT_EQ(run.exitCode, 0xFFFFFFFFu);
    EXPECT_EQ(run.marker, "");
}

// The generator names each instance after its case, e.g.
// Cases/RuntimeError.ShowsItsBoxThenEndsWithMinusOneWithoutCleanUp/IndexBelowOne.
INSTANTIATE_TEST_SUITE_P(Cases, RuntimeError, testing::ValuesIn(kErrorCases),
                         [](const testing::TestParamInfo<ErrorCase>& i) { return i.param.name; });

}  // namespace
