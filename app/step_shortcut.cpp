// The step that puts the desktop shortcut to the product's program, and the
// shortcut making the Start menu's step shares. A shortcut that cannot be
// made is logged (the window tells of the desktop's); the installation goes
// on.
#include "app/install_run.h"
#include "app/run_log.h"
#include "app/texts.h"

bool makeShortcut(InstallRun& run, ShortcutPlace place, const wchar_t* kind, const char* madeLine,
                  const char* failedLine) {
    // "<product>.lnk" whatever the name holds: a product named with a dot
    // still gets a shortcut. Without the folder the name alone is used, as a
    // path relative to the current folder.
    WideText folder = shortcutFolder(place, run.scope);
    WideText lnk = wideConcat({folder, folder.empty() ? L"" : L"\\", run.product->product, L".lnk"});
    WideText program = wideConcat({run.folder, L"\\", run.product->product, L".exe"});
    bool saved = saveShortcut(lnk, program, run.folder);
    if (saved) addShortcut(&run.made, kind, lnk);
    logLine({saved ? madeLine : failedLine, lnk});
    return saved;
}

namespace {

bool makeDesktopShortcut(InstallRun& run) {
    if (!run.desktopShortcut) {
        logLine({kLogNoShortcut});
        return true;
    }
    bool saved = makeShortcut(run, ShortcutPlace::Desktop, L"desktop", kLogShortcutMade, kLogShortcutFailed);
    show(run, saved ? kStatusShortcutMade : kStatusShortcutFailed);
    return true;
}

}  // namespace

const InstallStep kDesktopShortcutStep = {makeDesktopShortcut, nullptr};
