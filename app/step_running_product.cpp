// The step that makes sure no program runs from the install folder before
// anything in it is replaced (running_product.h): an earlier installation's
// product that is still open. With /CLOSEAPPLICATIONS the programs are first
// asked to close and waited for. The window then asks the user to close
// them (Retry looks again; Cancel ends the installer as the close mark
// does); /S and /SILENT ask nothing and end with ExitProductRunning. Every
// program found is named in the log. Nothing has been changed by then.
#include <windows.h>

#include "app/install_run.h"
#include "app/running_product.h"
#include "app/texts.h"

namespace {

void showClosing(void* run) { show(*static_cast<InstallRun*>(run), kStatusClosingProduct); }

// Retry (true) or Cancel, in a box that names the programs.
bool userRetries(void*, const List<RunningProgram>& running) {
    WideText text = wideConcat({WideText(kProductRunning), runningProgramNames(running), WideText(kProductRunningInstall)});
    return MessageBoxW(nullptr, text, WideText(kCompletionTitle), MB_RETRYCANCEL | MB_ICONWARNING | MB_TASKMODAL) ==
           IDRETRY;
}

bool noProgramRunning(InstallRun& run) {
    const RunningQuestions questions = {showClosing, run.mode == RunMode::Window ? userRetries : nullptr, &run};
    switch (untilNoneRuns(run.folder, run.closeApplications, questions)) {
    case RunningEnd::NoneLeft:
        return true;
    case RunningEnd::StillRunning:
        run.failureCode = ExitProductRunning;
        return false;
    case RunningEnd::Cancelled:
        run.cancelRequested = true;
        return false;
    }
    return false;
}

}  // namespace

const InstallStep kRunningProductStep = {noProgramRunning, nullptr};
