#pragma once
// The ZIP control: a non-visual control of the main window with one method,
// Extract, and one event, Progress (event number 1, one argument: the
// percentage). Its hidden child window exists only to give the control a
// native window whose destruction the runtime hears of.
//
// The control knows the window runtime only through its host table, which
// the runtime fills when it creates the control: the control sits below the
// window code and never calls up into it.
#include <cstdint>

#include "runtime/events.h"

struct FileSeam;
struct HWND__;
typedef HWND__* HWND;

struct ZipControlHost {
    // Raises an event on the calling thread; nonzero when a handler ran.
    int32_t (*fireEvent)(EventRecord* record);
    // Tells the runtime that the control's native window is going away.
    void (*controlDestroyed)(uint32_t windowId, uint32_t controlId);
};

class ZipControl {
public:
    // Creates the control's hidden child window (class with CS_DBLCLKS;
    // styles WS_CHILD | WS_CLIPSIBLINGS | WS_BORDER; never shown). Null on
    // failure. The control deletes itself when its window is destroyed, after
    // telling the host.
    static ZipControl* create(HWND parent, uint32_t windowId, uint32_t controlId, int x, int y,
                              int width, int height, const ZipControlHost& host);
    ZipControl(const ZipControl&) = delete;
    ZipControl& operator=(const ZipControl&) = delete;

    HWND window() const { return window_; }

    // Unpacks `archive` into `destination` on the calling thread, raising
    // Progress after each item and once at the end; a handler that returns 0
    // stops the run after the current item. Answers 1, 0 or -1 as
    // ZipExtractor::Run does; -1 without any event when a text is null.
    // Files are reached through `seam`, the platform's when none is given.
    int32_t Extract(const char* archive, const char* destination, const FileSeam* seam = nullptr);

private:
    friend class ZipControlWindow;  // its window procedure, in zip_control.cpp
    ZipControl(uint32_t windowId, uint32_t controlId, const ZipControlHost& host)
        : windowId_(windowId), controlId_(controlId), host_(host) {}

    HWND window_ = nullptr;
    uint32_t windowId_;
    uint32_t controlId_;
    ZipControlHost host_;
    bool created_ = false;  // set once CreateWindowEx has returned the window
};
