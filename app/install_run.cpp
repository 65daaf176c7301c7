// The list of steps and how a run goes through them.
#include "app/install_run.h"

#include "app/deployment.h"
#include "app/run_log.h"
#include "app/texts.h"
#include "data/embedded.h"
#include "ui/control_services.h"
#include "ui/layout.h"

namespace {

// The finish picture on the start button, normal and under the pointer.
bool showFinishPicture(InstallRun& run) {
    if (!run.withWindow) return true;
    writeBytes(kMainWindowId, kStartButtonId, PropPictureNormal, &finishPicture);
    writeBytes(kMainWindowId, kStartButtonId, PropPictureHot, &finishPicture);
    return true;
}

const InstallStep kFinishPictureStep = {showFinishPicture, nullptr};

// In order; the first ones by InstallStepIndex.
const InstallStep* const kSteps[] = {
    &kScopeStep,         &kArchiveStep,         &kFolderStep,    &kRunningProductStep, &kExtractStep,
    &kFinishPictureStep, &kDesktopShortcutStep, &kStartMenuStep, &kRegisterStep,
};
constexpr int kStepCount = sizeof kSteps / sizeof kSteps[0];

}  // namespace

void show(const InstallRun& run, const char* status) {
    if (run.withWindow) writeText(kMainWindowId, kStatusLabelId, PropCaption, status);
}

int32_t runInstallation(InstallRun& run, void (*completed)(InstallRun& run)) {
    logLine({kLogInstallFolder, run.folder});
    int started = 0;
    bool ok = true;
    while (ok && started < kStepCount && !(run.cancelRequested && !run.extracted))
        ok = kSteps[started++]->run(run);
    const bool done = ok && started == kStepCount;
    // A cancel before the product is in place, seen here or by the extraction.
    const bool cancelled = !done && run.cancelRequested && !run.extracted;
    if (!done) run.failedStep = ok ? started : started - 1;
    if (done && completed) completed(run);
    for (int i = started - 1; i >= 0; --i)
        if (kSteps[i]->end) kSteps[i]->end(run, !done);
    if (cancelled) logLine({kLogClosedByUser});
    return done ? ExitInstalled : cancelled ? ExitUserEnded : run.failureCode;
}
