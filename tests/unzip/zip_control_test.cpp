// The ZIP control in a loaded window: its hidden window, Extract, and the
// Progress event travelling through the real event dispatch.
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <vector>

#include "runtime/runtime.h"
#include "runtime/wide.h"
#include "tests/support/test_files.h"
#include "tests/unzip/zip_fixture.h"
#include "ui/control_services.h"
#include "ui/window.h"
#include "unzip/zip_control.h"

namespace {

// The event number that both bindings attach onProgress to; Extract raises it with the percentage
// as the handler's first argument.
constexpr int32_t kProgress = 1;

// Two windows, each with one ZIP control: the second is for the test that
// destroys its control.
constexpr uint32_t kWindowId = 0x52990001, kWindowControlId = 0x06990000, kZipId = 0x1699005A;
constexpr uint32_t kOtherWindowId = 0x52990002, kOtherWindowControlId = 0x06990001,
                   kOtherZipId = 0x1699005B;

// What the handler saw, and how it answers; reset before each test.
std::vector<int32_t> percents;
// The thread of each handler call, kept in step with percents, so the worker-thread test can check
// where every event ran.
std::vector<DWORD> threads;
std::function<HandlerAnswer(int32_t percent)> answer;

// Records the percentage and the calling thread, then answers with whatever `answer` gives, or
// with a default HandlerAnswer while no answer is set.
HandlerAnswer onProgress(const int32_t* args) {
    percents.push_back(args[0]);
    threads.push_back(GetCurrentThreadId());
    return answer ? answer(args[0]) : HandlerAnswer();
}

// Both windows' controls share this position and size; only the id differs.
ControlLayout zipControlLayout(uint32_t id) {
    ControlLayout l = {};
    l.id = id;
    l.kind = ControlKind::ZipControl;
    l.x = 8, l.y = 40, l.width = 27, l.height = 27;
    return l;
}

const ControlLayout kControls[] = {zipControlLayout(kZipId)};
const ControlLayout kOtherControls[] = {zipControlLayout(kOtherZipId)};
const EventBinding kBindings[] = {{kZipId, kProgress, onProgress}};
const EventBinding kOtherBindings[] = {{kOtherZipId, kProgress, onProgress}};
// The two trailing counts give one control and one binding for each layout.
const WindowLayout kLayout = {kWindowId, kWindowControlId, "ZIP", 200, 100, {255, 255, 255},
                              kControls, 1, kBindings, 1};
const WindowLayout kOtherLayout = {kOtherWindowId, kOtherWindowControlId, "ZIP 2", 200, 100,
                                   {255, 255, 255}, kOtherControls, 1, kOtherBindings, 1};

using Percents = std::vector<int32_t>;

// Item i holds 80 + 7*i bytes seeded by i, so no two files share a size or content; for example
// file2.txt holds 94 bytes.
std::vector<FixtureItem> numberedFiles(int count) {
    std::vector<FixtureItem> items;
    for (int i = 0; i < count; ++i)
        items.push_back(fileItem("file" + std::to_string(i) + ".txt", sampleText(80 + 7 * i, i)));
    return items;
}

class ZipControlTest : public ::testing::Test {
protected:
    // The static flag keeps runtime setup and the window load to a single time, even if this is
    // called again; every test then uses the same loaded window.
    static void SetUpTestSuite() {
        static bool loaded;
        if (loaded) return;
        initRuntime();
        ASSERT_TRUE(loadWindow(kLayout));
        loaded = true;
    }

    // The globals outlive each test, and several tests compare percents from empty or set
    // `answer`, so every test starts with them cleared.
    void SetUp() override {
        percents.clear();
        threads.clear();
        answer = nullptr;
    }

    // Looks the control up through the runtime on each call instead of keeping a pointer.
    static ZipControl* control() { return static_cast<ZipControl*>(resolveControl(kWindowId, kZipId)); }

    int32_t extract() { return control()->Extract(archive.c_str(), destination.c_str()); }

    void makeArchive(const std::vector<FixtureItem>& items) { ASSERT_TRUE(writeZip(archive, items)); }

    bool extracted(const FixtureItem& item) const { return fileExists(destination + "\\" + item.name); }

    // Members initialise in declaration order, so folder must come first: archive and destination
    // are built from folder.path.
    TestFolder folder;
    std::string archive = folder.path("product.zip");
    std::string destination = folder.path("dest");
};

TEST_F(ZipControlTest, ItsWindowIsAHiddenChildWithDoubleClicksAndABorder) {
    HWND hwnd = getWindowHandle(kWindowId, kZipId);
    ASSERT_NE(hwnd, nullptr);
    EXPECT_EQ(control()->window(), hwnd);
    EXPECT_EQ(GetParent(hwnd), getWindowHandle(kWindowId, kWindowControlId));
    LONG style = GetWindowLongW(hwnd, GWL_STYLE);
    // Masks to the three expected bits so that other style bits the window may carry do not fail
    // the test.
    EXPECT_EQ(style & (WS_CHILD | WS_CLIPSIBLINGS | WS_BORDER),
              static_cast<LONG>(WS_CHILD | WS_CLIPSIBLINGS | WS_BORDER));
    EXPECT_FALSE(style & WS_VISIBLE);
    EXPECT_TRUE(GetClassLongW(hwnd, GCL_STYLE) & CS_DBLCLKS);
}

// The folder item counts as one of the 8 items, so the events are i*100/8 truncated (1 gives 12, 3
// gives 37) and then 100; only the 7 files are checked on disk.
TEST_F(ZipControlTest, ProgressAfterEachItemAndOneHundredAtTheEnd) {
    std::vector<FixtureItem> items = {folderItem("sub/")};
    for (int i = 1; i < 8; ++i)
        items.push_back(fileItem("sub/f" + std::to_string(i) + ".txt", sampleText(200 * i, i)));
    makeArchive(items);
    EXPECT_EQ(extract(), 1);
    // Nine events: one for each of the 8 items and a final 100.
    EXPECT_EQ(percents, (Percents{0, 12, 25, 37, 50, 62, 75, 87, 100}));
    for (size_t i = 1; i < items.size(); ++i) EXPECT_TRUE(extracted(items[i])) << items[i].name;
}

TEST_F(ZipControlTest, HandlerAnsweringFalseAfterIndexTwoStopsTheRun) {
    std::vector<FixtureItem> items = numberedFiles(6);
    makeArchive(items);
    // The third call, at percent 33 for index 2, answers with the value 0; item 2 is still
    // extracted, the result stays 1 and the final 100 is never raised.
    answer = [](int32_t) {
        return percents.size() == 3 ? HandlerAnswer{true, 0} : HandlerAnswer();
    };
    EXPECT_EQ(extract(), 1);
    EXPECT_EQ(percents, (Percents{0, 16, 33}));
    for (size_t i = 0; i < items.size(); ++i) EXPECT_EQ(extracted(items[i]), i <= 2) << items[i].name;
}

// Only an answer that carries the value 0 stops the run: the answers here carry 1 or -1, or no
// value at all, and each run raises all four events.
TEST_F(ZipControlTest, HandlerAnsweringTrueOrNothingNeverStops) {
    const std::function<HandlerAnswer(int32_t)> answers[] = {
        [](int32_t) { return HandlerAnswer(); },
        [](int32_t) { return HandlerAnswer{true, 1}; },
        [](int32_t) { return HandlerAnswer{true, -1}; },
        [](int32_t) { return HandlerAnswer{false, 0}; },  // no value, whatever the field says
    };
    makeArchive(numberedFiles(3));
    for (size_t i = 0; i < sizeof answers / sizeof answers[0]; ++i) {
        // The archive is extracted again each round, so the same files are written over in the
        // destination.
        percents.clear();
        answer = answers[i];
        EXPECT_EQ(extract(), 1) << i;
        EXPECT_EQ(percents, (Percents{0, 33, 66, 100})) << i;
    }
}

// Missing text fails with -1 before any event; a missing archive file also gives -1, but after one
// event of 0; a text file gives 0 after that event. No case writes file0.txt.
TEST_F(ZipControlTest, ResultsAndEventsOfTheFailurePaths) {
    makeArchive(numberedFiles(3));
    std::string missing = folder.path("missing.zip");
    std::string text = folder.path("text.zip");
    ASSERT_TRUE(writeWholeFile(text, "this is a text file of more than thirty-two bytes"));
    struct Case {
        const char* what;
        const char* archive;
        const char* destination;
        int32_t result;
        Percents events;
    } cases[] = {
        {"no archive text", nullptr, destination.c_str(), -1, {}},
        {"no destination text", archive.c_str(), nullptr, -1, {}},
        {"archive file missing", missing.c_str(), destination.c_str(), -1, {0}},
        {"not a ZIP", text.c_str(), destination.c_str(), 0, {0}},
    };
    for (const Case& c : cases) {
        percents.clear();
        EXPECT_EQ(control()->Extract(c.archive, c.destination), c.result) << c.what;
        EXPECT_EQ(percents, c.events) << c.what;
        EXPECT_FALSE(fileExists(destination + "\\file0.txt")) << c.what;
    }
}

// Runs `work` on another thread while this (main) thread keeps handling
// messages, as the installer's message loop does during its install worker.
DWORD WINAPI runWork(void* work) {
    (*static_cast<std::function<void()>*>(work))();
    return 0;
}

TEST_F(ZipControlTest, ExtractOnTheWorkerThreadRaisesProgressThere) {
    std::vector<FixtureItem> items = numberedFiles(3);
    makeArchive(items);
    int32_t result = 0;
    DWORD workerId = 0;
    std::function<void()> work = [&] {
        workerId = GetCurrentThreadId();
        result = control()->Extract(archive.c_str(), destination.c_str());
    };
    HANDLE thread = CreateThread(nullptr, 0, runWork, &work, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    // Pumps messages whenever they arrive, and leaves once the worker's handle is signalled, after
    // 30 s without messages, or on a failed wait.
    while (MsgWaitForMultipleObjects(1, &thread, FALSE, 30000, QS_ALLINPUT) == WAIT_OBJECT_0 + 1) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    }
    CloseHandle(thread);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(percents, (Percents{0, 33, 66, 100}));
    // Four events for 3 items (three per-item events and the final 100), and each one ran on the
    // worker rather than on this thread.
    ASSERT_EQ(threads.size(), 4u);
    for (DWORD id : threads) EXPECT_EQ(id, workerId);
    EXPECT_NE(workerId, GetCurrentThreadId());
    for (const FixtureItem& item : items) EXPECT_TRUE(extracted(item)) << item.name;
}

// Uses the second window, so destroying its control leaves the first window's control intact for
// the other tests.
TEST_F(ZipControlTest, DestroyedWindowSilencesTheEventsAndTheRunCompletes) {
    ASSERT_TRUE(loadWindow(kOtherLayout));
    std::vector<FixtureItem> items = numberedFiles(5);
    makeArchive(items);
    HWND zipWindow = getWindowHandle(kOtherWindowId, kOtherZipId);
    // The first handler call destroys the control's window and asks to stop;
    // with the window gone the request is not honoured either.
    answer = [zipWindow](int32_t) {
        DestroyWindow(zipWindow);
        return HandlerAnswer{true, 0};
    };
    auto* other = static_cast<ZipControl*>(resolveControl(kOtherWindowId, kOtherZipId));
    // After the first event only the window is gone: no more events arrive, the stop answer is
    // ignored and all five files are still extracted.
    int32_t result = other->Extract(archive.c_str(), destination.c_str());
    EXPECT_FALSE(IsWindow(zipWindow));
    EXPECT_EQ(result, 1);
    EXPECT_EQ(percents, Percents{0});
    for (const FixtureItem& item : items) EXPECT_TRUE(extracted(item)) << item.name;
}

}  // namespace
