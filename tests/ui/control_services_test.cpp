// The property services and event dispatch on the real main window layout,
// with the native windows behind it.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <cstring>

#include "data/embedded.h"
#include "runtime/runtime.h"
#include "ui/control_services.h"
#include "ui/jpeg_decode.h"
#include "ui/layout.h"

namespace {

// Times onCreated has run; the window is loaded once per process, so the first test expects
// exactly 1.
int createdEvents;
// Counted by onClicked; the dispatch test compares it before and after a suppressed event.
int clicks;
// Created-event handler of the main window: it sets width 250, height 400 and top 300, then checks
// the window is still hidden, so the geometry lands before the first show. It returns a
// default-built HandlerAnswer.
HandlerAnswer onCreated(const int32_t*) {
    ++createdEvents;
    // Geometry writes before the window is first shown.
    writeInt(kMainWindowId, kMainWindowControlId, PropWidth, 250);
    writeInt(kMainWindowId, kMainWindowControlId, PropHeight, 400);
    writeInt(kMainWindowId, kMainWindowControlId, PropTop, 300);
    EXPECT_FALSE(IsWindowVisible(getWindowHandle(kMainWindowId, kMainWindowControlId)));
    return HandlerAnswer();
}
// Start-button click handler; its answer {true, 0} comes back through fireEvent as hasResult 1 and
// result 0.
HandlerAnswer onClicked(const int32_t*) {
    ++clicks;
    return {true, 0};
}

// Handlers looked up by control and event; the 2 at the end of kLayout is this array's length and
// must change with it.
const EventBinding kBindings[] = {
    {kMainWindowControlId, kEventCreated, onCreated},
    {kStartButtonId, kEventClicked, onClicked},
};
const WindowLayout kLayout = {kMainWindowId, kMainWindowControlId, kMainWindowTitle,
                              kMainWindowWidth, kMainWindowHeight, kMainWindowBackground,
                              kMainControls, kMainControlCount, kBindings, 2};

class ControlServices : public testing::Test {
protected:
    // Kept to one run per process by `loaded`, because the window and its created event must
    // happen once (createdEvents is expected to be 1). If loadWindow fails, ASSERT_TRUE returns
    // before `loaded` is set, so a later call tries again.
    static void SetUpTestSuite() {
        static bool loaded;
        if (loaded) return;
        initRuntime();
        ASSERT_TRUE(loadWindow(kLayout));
        loaded = true;
    }
    // Every test starts from the controls as laid out.
    void TearDown() override {
        writeInt(kMainWindowId, kStatusLabelId, PropLeft, 79);
        writeInt(kMainWindowId, kStatusLabelId, PropTop, 344);
        writeInt(kMainWindowId, kStatusLabelId, PropWidth, 160);
        writeInt(kMainWindowId, kStatusLabelId, PropHeight, 24);
        writeInt(kMainWindowId, kStatusLabelId, PropDisabled, 0);
        // A null caption clears the label; BooleansAndTexts starts by expecting the laid-out label
        // to answer null.
        writeText(kMainWindowId, kStatusLabelId, PropCaption, nullptr);
        writeText(kMainWindowId, kStatusLabelId, PropTag, nullptr);
        writeInt(kMainWindowId, kProgressBarId, PropProgressMinimum, 0);
        writeInt(kMainWindowId, kProgressBarId, PropProgressMaximum, 100);
        writeInt(kMainWindowId, kProgressBarId, PropProgressPosition, 0);
        writeInt(kMainWindowId, kProgressBarId, PropVisible, 0);
        // Both button pictures go back to the embedded records, since the picture test overwrites
        // them with the finish picture and with bytes that are not a picture.
        writeBytes(kMainWindowId, kStartButtonId, PropPictureNormal, &startPicture);
        writeBytes(kMainWindowId, kStartButtonId, PropPictureHot, &startHotPicture);
    }
    // Native window of a control on the main window.
    static HWND handle(uint32_t id) { return getWindowHandle(kMainWindowId, id); }
};

// Runs `work` on another thread while this (main) thread keeps handling
// messages, as the installer's message loop does.
template <class F>
DWORD WINAPI runWork(void* work) {
    (*static_cast<F*>(work))();
    return 0;
}

// `work` is a copy on this stack frame; its address stays valid for the thread because the
// function does not return until the wait ends.
template <class F>
void onWorkerThread(F work) {
    HANDLE thread = CreateThread(nullptr, 0, runWork<F>, &work, 0, nullptr);
    // On failure the assertion returns from this function and no work runs.
    ASSERT_NE(thread, nullptr);
    // WAIT_OBJECT_0 + 1 means input arrived, so queued messages are dispatched and the wait
    // resumes; the thread ending (WAIT_OBJECT_0), 10 s with no messages, or a failure ends the
    // loop. Without the dispatching, anything the worker needs this thread to handle would not
    // run.
    while (MsgWaitForMultipleObjects(1, &thread, FALSE, 10000, QS_ALLINPUT) == WAIT_OBJECT_0 + 1) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    }
    CloseHandle(thread);
}

TEST_F(ControlServices, CreatedEventRanOnceBeforeTheWindowWasShown) {
    // Exactly one created event, from the suite set-up.
    EXPECT_EQ(createdEvents, 1);
    HWND main = handle(kMainWindowControlId);
    RECT rc;
    GetWindowRect(main, &rc);
    EXPECT_EQ(rc.top, 300);
    // Left is the horizontal centre for the width written in onCreated: on a 1920-pixel screen,
    // (1920 - 250) / 2 = 835.
    EXPECT_EQ(rc.left, (GetSystemMetrics(SM_CXSCREEN) - 250) / 2);
    EXPECT_EQ(rc.right - rc.left, 250);
    EXPECT_EQ(rc.bottom - rc.top, 400);
    // Visible now, though onCreated saw it hidden: showing came after the created event.
    EXPECT_TRUE(IsWindowVisible(main));
    // None of the caption, sizing frame or system menu style bits are set.
    EXPECT_EQ(GetWindowLongW(main, GWL_STYLE) & (WS_CAPTION | WS_THICKFRAME | WS_SYSMENU), 0);
    // The CMake build's title record, UTF-8, shown in its own characters.
    wchar_t title[64];
    GetWindowTextW(main, title, 64);
    EXPECT_STREQ(title, L"Zorvane工具12 - 安装程序");
}

// A write and the value that must read back for it.
struct ClampCase {
    uint32_t control;
    int32_t property;
    int32_t written;
    int32_t read;
};

TEST_F(ControlServices, ValuesAreClampedNeverRefused) {
    // Out-of-range values are pulled to the nearest limit, not rejected: geometry to -32627..32627
    // with width at least 0, progress values to 0..32767. Position 150 reads back as 150 although
    // the maximum is 100, so the stored position is not held to the bar's own range.
    const ClampCase cases[] = {
        {kStatusLabelId, PropWidth, -5, 0},
        {kStatusLabelId, PropWidth, 40000, 32627},
        {kStatusLabelId, PropLeft, -40000, -32627},
        {kStatusLabelId, PropTop, 40000, 32627},
        {kProgressBarId, PropProgressPosition, 150, 150},
        {kProgressBarId, PropProgressPosition, 40000, 32767},
        {kProgressBarId, PropProgressPosition, -3, 0},
        {kProgressBarId, PropProgressMaximum, 99999, 32767},
    };
    for (const ClampCase& c : cases) {
        writeInt(kMainWindowId, c.control, c.property, c.written);
        EXPECT_EQ(readInt(kMainWindowId, c.control, c.property), c.read)
            << c.control << "/" << c.property << " := " << c.written;
    }
}

TEST_F(ControlServices, ProgressPositionIsClampedIntoTheNativeRangeOnly) {
    HWND bar = handle(kProgressBarId);
    writeInt(kMainWindowId, kProgressBarId, PropProgressMinimum, 0);
    writeInt(kMainWindowId, kProgressBarId, PropProgressMaximum, 100);
    writeInt(kMainWindowId, kProgressBarId, PropProgressPosition, 150);
    // The native bar shows 100, the top of its 0..100 range, while the property keeps 150 as
    // written.
    EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), 100);
    EXPECT_EQ(readInt(kMainWindowId, kProgressBarId, PropProgressPosition), 150);

    // A maximum below the minimum: the native range runs from the new
    // maximum to the minimum.
    writeInt(kMainWindowId, kProgressBarId, PropProgressMinimum, 50);
    // Minimum 50 then maximum 20: the native range comes out ordered as 20..50.
    writeInt(kMainWindowId, kProgressBarId, PropProgressMaximum, 20);
    PBRANGE range;
    SendMessageW(bar, PBM_GETRANGE, FALSE, reinterpret_cast<LPARAM>(&range));
    EXPECT_EQ(range.iLow, 20);
    EXPECT_EQ(range.iHigh, 50);
    // The property still reads the maximum as written, not the reordered one.
    EXPECT_EQ(readInt(kMainWindowId, kProgressBarId, PropProgressMaximum), 20);
}

TEST_F(ControlServices, BooleansAndTexts) {
    HWND bar = handle(kProgressBarId);
    EXPECT_EQ(readInt(kMainWindowId, kProgressBarId, PropVisible), 0);  // hidden as laid out
    writeInt(kMainWindowId, kProgressBarId, PropVisible, 7);            // any nonzero is true
    // Reads give 1 for any nonzero value written.
    EXPECT_EQ(readInt(kMainWindowId, kProgressBarId, PropVisible), 1);
    EXPECT_TRUE(IsWindowVisible(bar));
    writeInt(kMainWindowId, kProgressBarId, PropVisible, 0);
    EXPECT_FALSE(IsWindowVisible(bar));

    // Disabled 1 disables the native label window.
    writeInt(kMainWindowId, kStatusLabelId, PropDisabled, 1);
    EXPECT_FALSE(IsWindowEnabled(handle(kStatusLabelId)));
    EXPECT_EQ(readInt(kMainWindowId, kStatusLabelId, PropDisabled), 1);

    // The empty label answers null; a written caption comes back as a copy.
    EXPECT_EQ(readText(kMainWindowId, kStatusLabelId, PropCaption).get(), nullptr);
    const char* caption = "2.开始解压..";
    writeText(kMainWindowId, kStatusLabelId, PropCaption, caption);
    Text back = readText(kMainWindowId, kStatusLabelId, PropCaption);
    EXPECT_STREQ(back.c_str(), caption);
    // A different address than the written literal: readText hands back its own copy.
    EXPECT_NE(back.get(), caption);
    writeText(kMainWindowId, kStatusLabelId, PropCaption, nullptr);
    // After a null write the caption reads empty.
    EXPECT_TRUE(readText(kMainWindowId, kStatusLabelId, PropCaption).empty());

    writeText(kMainWindowId, kStatusLabelId, PropTag, "标记");
    // Tag texts come back byte for byte.
    EXPECT_STREQ(readText(kMainWindowId, kStatusLabelId, PropTag).c_str(), "标记");
}

// A picture written from an embedded record is read back as a new ByteSet: a different record
// address, dimensions 1, the same length and bytes.
TEST_F(ControlServices, PicturesAreKeptAsWrittenAndReadBackAsNewByteSets) {
    writeBytes(kMainWindowId, kStartButtonId, PropPictureHot, &finishPicture);
    ByteSet hot = readBytes(kMainWindowId, kStartButtonId, PropPictureHot);
    ASSERT_NE(hot.get(), nullptr);
    EXPECT_NE(hot.get(), &finishPicture);
    EXPECT_EQ(hot.get()->dimensions, 1);
    ASSERT_EQ(hot.get()->length, finishPicture.length);
    EXPECT_EQ(std::memcmp(hot.data(), finishPicture.data, hot.size()), 0);

    // Bytes that do not decode are stored all the same.
    const uint8_t junk[] = {'n', 'o', 't', 'j', 'p', 'g'};
    // A ByteSet built from the junk array; its record is written like an embedded one.
    ByteSet notAPicture(junk, sizeof junk);
    writeBytes(kMainWindowId, kStartButtonId, PropPictureNormal, notAPicture.get());
    ByteSet normal = readBytes(kMainWindowId, kStartButtonId, PropPictureNormal);
    ASSERT_EQ(normal.size(), sizeof junk);
    EXPECT_EQ(std::memcmp(normal.data(), junk, sizeof junk), 0);
}

// Reading the label's native text right after writeText, on the worker, shows the caption was
// already set when writeText returned, while this thread keeps dispatching messages.
TEST_F(ControlServices, WorkerCaptionWriteHasReachedTheWindowWhenItReturns) {
    HWND label = handle(kStatusLabelId);
    std::wstring seen;
    bool wasMainThread = true;
    onWorkerThread([&] {
        // Confirms the write is made from a thread other than the main one.
        wasMainThread = onMainThread();
        writeText(kMainWindowId, kStatusLabelId, PropCaption, "1.释放压缩包..");
        wchar_t buffer[64];
        GetWindowTextW(label, buffer, 64);
        seen = buffer;
    });
    EXPECT_FALSE(wasMainThread);
    EXPECT_EQ(seen, L"1.释放压缩包..");
}

TEST_F(ControlServices, EventsAreDispatchedOnlyWhileNotSuppressed) {
    // fireEvent answers 1 when a bound handler ran; hasResult and result carry onClicked's {true,
    // 0}.
    EventRecord e = {kMainWindowId, kStartButtonId, kEventClicked, 0, {}, 0, 0};
    EXPECT_EQ(fireEvent(&e), 1);
    EXPECT_EQ(e.hasResult, 1);
    EXPECT_EQ(e.result, 0);
    int before = clicks;
    // Between suppressEvents and resumeEvents a click answers 0 and onClicked does not run, so
    // clicks stays where it was.
    suppressEvents();
    EventRecord dropped = {kMainWindowId, kStartButtonId, kEventClicked, 0, {}, 0, 0};
    EXPECT_EQ(fireEvent(&dropped), 0);
    resumeEvents();
    EXPECT_EQ(clicks, before);
    // A left press on the status label has no binding, so nothing is dispatched and fireEvent
    // answers 0.
    EventRecord unbound = {kMainWindowId, kStatusLabelId, kEventLeftPressed, 3, {1, 2, 0}, 0, 0};
    EXPECT_EQ(fireEvent(&unbound), 0);
}

// The finish picture decodes to 220 by 80 pixels; the decoded image is released with
// freeDecodedImage.
TEST(JpegDecode, FinishPictureIs220By80AndJunkDoesNotDecode) {
    DecodedImage image;
    ASSERT_TRUE(decodeJpeg(finishPicture.data, static_cast<size_t>(finishPicture.length), &image));
    EXPECT_EQ(image.width, 220);
    EXPECT_EQ(image.height, 80);
    freeDecodedImage(&image);
    // Bytes that begin with the JPEG start-of-image marker but break off: decoding fails and
    // leaves no pixel buffer.
    const uint8_t junk[] = {0xFF, 0xD8, 0xFF, 0x00, 1, 2, 3};
    EXPECT_FALSE(decodeJpeg(junk, sizeof junk, &image));
    EXPECT_EQ(image.pixels, nullptr);
}

}  // namespace
