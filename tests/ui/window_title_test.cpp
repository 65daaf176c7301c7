// The main window's title is a product record in UTF-8, in any script: the
// window shows it as written, characters beyond GBK and beyond the Basic
// Multilingual Plane included, and a program that looks the window up by
// its title (FindWindowW, as the single-instance check does) finds it.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "runtime/runtime.h"
#include "ui/window.h"

namespace {

constexpr uint32_t kWindowId = 0x52019001;
constexpr uint32_t kControlId = 0x06019000;
constexpr wchar_t kWindowClass[] = L"ZvWindow";

// Handles what the window's creation and destruction posted (its end posts
// WM_QUIT), so that each case starts from an empty queue.
void drainMessages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

TEST(WindowTitle, ShowsTheUtf8RecordInItsOwnCharacters) {
    initRuntime();
    const struct {
        const char* utf8;
        const wchar_t* shown;
    } cases[] = {
        {u8"Zorvane工具12 - 安装程序", L"Zorvane工具12 - 安装程序"},
        {u8"Acme Viewer - 安装程序", L"Acme Viewer - 安装程序"},
        // Characters GBK has no form for: Latin with a stroke, Cyrillic, Greek.
        {u8"Søren ApS – Просмотр Ωmega", L"Søren ApS – Просмотр Ωmega"},
        // Beyond the Basic Multilingual Plane: two UTF-16 units each.
        {u8"图片助手 😀 𠀋", L"图片助手 😀 𠀋"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.utf8);
        const WindowLayout layout = {kWindowId, kControlId, c.utf8, 250, 400, {117, 184, 238},
                                     nullptr, 0, nullptr, 0};
        ASSERT_TRUE(loadWindow(layout));
        HWND window = FindWindowW(kWindowClass, c.shown);
        ASSERT_NE(window, nullptr) << "no window titled as written";
        wchar_t title[128] = {};
        GetWindowTextW(window, title, 128);
        EXPECT_EQ(std::wstring(title), std::wstring(c.shown));
        DestroyWindow(window);
        drainMessages();
    }
}

}  // namespace
