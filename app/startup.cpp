// Start-up and shutdown: the main window's event bindings, loading the
// window, the message loop, and the close mark.
#include "app/startup.h"

#include "app/completion.h"
#include "app/location.h"
#include "app/product.h"
#include "app/texts.h"
#include "app/worker.h"
#include "runtime/fatal.h"
#include "runtime/runtime.h"
#include "ui/layout.h"

namespace {

// The close mark "×": a release over it ends the installer.
void onCloseLabelReleased() { exitInstaller(0); }

// The handlers return nothing to the event dispatch.
HandlerAnswer created(const int32_t*) {
    onWindowCreated();
    return {};
}
HandlerAnswer closeReleased(const int32_t*) {
    onCloseLabelReleased();
    return {};
}
HandlerAnswer installPressed(const int32_t* args) {
    onInstallLabelPressed(args[0], args[1], args[2]);
    return {};
}
HandlerAnswer startClicked(const int32_t*) {
    onStartClicked();
    return {};
}
HandlerAnswer extractProgress(const int32_t* args) {
    onExtractProgress(args[0]);
    return {};
}

const EventBinding kBindings[] = {
    {kMainWindowControlId, kEventCreated, created},
    {kCloseLabelId, kEventLeftReleased, closeReleased},
    {kInstallLabelId, kEventLeftPressed, installPressed},
    {kStartButtonId, kEventClicked, startClicked},
    {kZipControlId, kEventProgress, extractProgress},
};

const WindowLayout kMainWindow = {
    kMainWindowId, kMainWindowControlId, kMainWindowTitle, kMainWindowWidth, kMainWindowHeight,
    kMainWindowBackground, kMainControls, kMainControlCount, kBindings,
    sizeof kBindings / sizeof kBindings[0],
};

}  // namespace

int32_t startUp() {
    initRuntime();
    emptyProductNames();
    registerCleanUp(cleanUp);
    if (!loadWindow(kMainWindow)) raiseRuntimeError(0, kLoadWindowFailed);
    runMessageLoop();
    return 0;
}
