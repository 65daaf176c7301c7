// The step that makes sure no program runs from the install folder before
// anything in it is replaced (running_product.h): an earlier installation's
// product that is still open. With /CLOSEAPPLICATIONS the programs are first
// asked to close and waited for. The window then asks the user to close
// them (Retry looks again; Cancel ends the installer as the close mark
// does); /S and /SILENT ask nothing and end with ExitProductRunning. Every
// program found is named in the log. Nothing has been changed by then.
#include <windows.h>

#include "app/install_run.h"
#include "app/run_log.h"
#include "app/running_product.h"
#include "app/texts.h"

namespace {

void logRunning(const char* what, const List<RunningProgram>& running) {
    for (const RunningProgram& program : running) logLine({what, program.name});
}

// Retry (true) or Cancel, in a box that names the programs.
bool userRetries(const List<RunningProgram>& running) {
    WideText text = wideConcat({WideText(kProductRunning), runningProgramNames(running), WideText(kProductRunningInstall)});
    return MessageBoxW(nullptr, text, WideText(kCompletionTitle), MB_RETRYCANCEL | MB_ICONWARNING | MB_TASKMODAL) ==
           IDRETRY;
}

bool noProgramRunning(InstallRun& run) {
    List<RunningProgram> running = runningPrograms(run.folder);
    if (!running.count()) return true;
    if (run.closeApplications) {
        logRunning(kLogClosingProduct, running);
        show(run, kStatusClosingProduct);
        running = closeRunningPrograms(run.folder, running);
    }
    while (running.count()) {
        logRunning(kLogProductRunning, running);
        if (run.mode != RunMode::Window) {
            run.failureCode = ExitProductRunning;
            return false;
        }
        if (!userRetries(running)) {
            run.cancelRequested = true;
            return false;
        }
        running = runningPrograms(run.folder);
    }
    logLine({kLogProductClosed});
    return true;
}

}  // namespace

const InstallStep kRunningProductStep = {noProgramRunning, nullptr};
