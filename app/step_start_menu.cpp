// The step that puts the product's shortcut in the Start menu's Programs
// folder of the installation's scope, started in the install folder like
// the desktop's. /NOSTARTMENU leaves it out.
#include "app/install_run.h"
#include "app/run_log.h"
#include "app/texts.h"

namespace {

bool makeStartMenuShortcut(InstallRun& run) {
    if (!run.startMenuShortcut) logLine({kLogNoStartMenu});
    else makeShortcut(run, ShortcutPlace::StartMenu, L"startmenu", kLogStartMenuMade, kLogStartMenuFailed);
    return true;
}

}  // namespace

const InstallStep kStartMenuStep = {makeStartMenuShortcut, nullptr};
