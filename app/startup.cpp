// Start-up and shutdown: the main window's event bindings, loading the
// window, the message loop, and the close mark.
#include "app/startup.h"

#include "app/location.h"
#include "app/product.h"
#include "app/session.h"
#include "app/texts.h"
#include "runtime/fatal.h"
#include "runtime/runtime.h"
#include "ui/layout.h"

namespace {

// The close mark "×": a release over it ends the installer.
void onCloseLabelReleased() { endByCloseMark(); }

// The handlers return nothing to the event dispatch.
HandlerAnswer created(const int32_t*) {
    onWindowCreated();
    return {};
}
HandlerAnswer closeReleased(const int32_t*) {
    onCloseLabelReleased();
    return {};
}
// During /SILENT the installation is under way from the start: the install
// line and the start button take no part.
HandlerAnswer installPressed(const int32_t* args) {
    if (runMode() == RunMode::Window) onInstallLabelPressed(args[0], args[1], args[2]);
    return {};
}
HandlerAnswer startClicked(const int32_t*) {
    if (runMode() == RunMode::Window) onStartClicked();
    return {};
}

const EventBinding kBindings[] = {
    {kMainWindowControlId, kEventCreated, created},
    {kCloseLabelId, kEventLeftReleased, closeReleased},
    {kInstallLabelId, kEventLeftPressed, installPressed},
    {kStartButtonId, kEventClicked, startClicked},
};

const WindowLayout kMainWindow = {
    kMainWindowId, kMainWindowControlId, kMainWindowTitle, kMainWindowWidth, kMainWindowHeight,
    kMainWindowBackground, kMainControls, kMainControlCount, kBindings,
    sizeof kBindings / sizeof kBindings[0],
};

}  // namespace

int32_t startUp() {
    // The clean-up routine first: it writes the run log's last line, also
    // for a refused command line.
    emptyProductNames();
    registerCleanUp(cleanUp);
    takeCommandLine();
    initRuntime();
    product();
    claimInstallation();
    if (runMode() == RunMode::NoWindow) installWithoutWindow();
    if (!loadWindow(kMainWindow)) raiseRuntimeError(0, kLoadWindowFailed);
    if (runMode() == RunMode::ProgressWindow) startProgressWindowInstall();
    runMessageLoop();
    return 0;
}
