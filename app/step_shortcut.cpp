// The step that puts the desktop shortcut to the product's program, started
// in the install folder. A shortcut that cannot be made is told and logged;
// the installation goes on.
#include "app/install_run.h"
#include "app/run_log.h"
#include "app/shell_link.h"
#include "app/texts.h"

namespace {

bool makeDesktopShortcut(InstallRun& run) {
    if (!run.desktopShortcut) {
        logLine({kLogNoShortcut});
        return true;
    }
    // "<product>.lnk" whatever the name holds: a product named with a dot
    // still gets a shortcut. Without a desktop folder the name alone is
    // used, as a path relative to the current folder.
    WideText desktop = desktopFolder();
    WideText lnk = wideConcat({desktop, desktop.empty() ? L"" : L"\\", run.product->product, L".lnk"});
    WideText program = wideConcat({run.folder, L"\\", run.product->product, L".exe"});
    bool saved = saveShortcut(lnk, program, run.folder);
    if (saved) addShortcut(&run.made, L"desktop", lnk);
    logLine({saved ? kLogShortcutMade : kLogShortcutFailed, lnk});
    show(run, saved ? kStatusShortcutMade : kStatusShortcutFailed);
    return true;
}

}  // namespace

const InstallStep kDesktopShortcutStep = {makeDesktopShortcut, nullptr};
