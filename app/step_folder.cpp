// The step that claims the install folder before anything is unpacked into
// it (folder_security.h): held until the run is over, and the folders it
// made taken away again when the run failed.
#include "app/folder_security.h"
#include "app/install_run.h"
#include "app/run_log.h"
#include "app/texts.h"

namespace {

bool claimFolder(InstallRun& run) {
    if (claimInstallFolder(run.folder)) return true;
    logLine({kLogFolderRefused, run.folder});
    return false;
}

void releaseFolder(InstallRun&, bool failed) { releaseInstallFolder(failed); }

}  // namespace

const InstallStep kFolderStep = {claimFolder, releaseFolder};
