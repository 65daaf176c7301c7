// The step that keeps a per-user and a per-machine installation of the same
// product apart: an installation whose entry the other scope already holds
// is refused before anything is written (the user removes that one first).
// A reinstallation in the same scope goes on and keeps one entry.
#include "app/install_run.h"
#include "app/installed_entry.h"
#include "app/run_log.h"
#include "app/texts.h"

namespace {

bool checkOtherScope(InstallRun& run) {
    logLine({run.scope == InstallScope::AllUsers ? kLogForAllUsers : kLogForCurrentUser});
    const InstallScope other =
        run.scope == InstallScope::AllUsers ? InstallScope::CurrentUser : InstallScope::AllUsers;
    if (!entryExists(other, entryKeyOf(*run.product))) return true;
    logLine({kLogInstalledInOtherScope, hiveLongName(other)});
    return false;
}

}  // namespace

const InstallStep kScopeStep = {checkOtherScope, nullptr};
