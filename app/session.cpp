// The run's modes: the window, /SILENT (the window without questions) and /S
// (no window), around the one installation of install_run.cpp.
#include "app/session.h"

#include <windows.h>
#include <objbase.h>

#include <atomic>

#include "app/command_line.h"
#include "app/elevation.h"
#include "app/location.h"
#include "app/run_log.h"
#include "app/texts.h"
#include "data/embedded.h"
#include "runtime/owners.h"
#include "runtime/runtime.h"
#include "ui/control_services.h"
#include "ui/layout.h"

namespace {

RunMode mode = RunMode::Window;
InstallScope scope = InstallScope::CurrentUser;
bool noShortcut = false;
bool noStartMenu = false;
bool closeApplications = false;
WideText folderGiven;
OwnedHandle installationMutex;  // held until the process ends
std::atomic<bool> windowRunGoing{false};
InstallRun progressRun;  // /SILENT's, which the close mark may cancel

constexpr uint32_t kYesNoInformation = MB_YESNO | MB_ICONINFORMATION;  // 68
// 5 is Yes in the message-box service's own numbering (IDOK counted as 0),
// not IDYES (6): the service answers button - IDOK.
constexpr int32_t kAnswerYes = 5;

[[noreturn]] void refuseCommandLine(const char* reason, const wchar_t* detail, size_t length) {
    WideText shown(detail, length);
    logLine({kLogBadCommandLine, reason, shown});
    if (mode != RunMode::NoWindow)
        MessageBoxW(nullptr, wideConcat({WideText(reason), shown, L"\r\n\r\n", WideText(kUsageText)}),
                    WideText(kUsageTitle), MB_ICONERROR | MB_TASKMODAL);
    exitInstaller(ExitBadCommandLine);
}

// A run as the options and the starting folder say.
void prepare(InstallRun& run, RunMode runMode, WideText folder) {
    run.mode = runMode;
    run.withWindow = runMode != RunMode::NoWindow;
    run.product = &product();
    run.scope = scope;
    run.folder = static_cast<WideText&&>(folder);
    run.desktopShortcut = !noShortcut;
    run.startMenuShortcut = !noStartMenu;
    run.closeApplications = closeApplications;
}

// The window's completion: the box, the product on Yes, the bar hidden.
// The temporary archive is deleted after it, as the run ends.
void completeInWindow(InstallRun& run) {
    if (showMessageBox(kCompletionText, kYesNoInformation, kCompletionTitle) == kAnswerYes)
        startProduct(wideConcat({run.folder, L"\\", run.product->product, L".exe"}), run.folder);
    writeInt(kMainWindowId, kProgressBarId, PropVisible, 0);
}

// The window's installation on its worker. A folder that cannot take the
// product leaves the window for another try; an archive that cannot be
// written ends the installer, and so does Cancel in the box of a running
// product, as the close mark would.
DWORD WINAPI windowWorker(void*) {
    CoInitialize(nullptr);
    InstallRun run;
    prepare(run, RunMode::Window, installFolder());  // read once: later choices change nothing
    const int32_t code = runInstallation(run, completeInWindow);
    if (code == ExitInstalled || code == ExitUserEnded) exitInstaller(0);
    if (run.failedStep == StepScope || run.failedStep == StepArchive) {
        showMessageBox(run.failedStep == StepScope ? kInstalledInOtherScopeBox : kWriteFailed, 0);
        exitInstaller(0);
    }
    show(run, kStatusExtractFailed);
    showMessageBox(kExtractFailedBox, 0);
    CoUninitialize();
    windowRunGoing = false;
    return 0;
}

DWORD WINAPI progressWindowWorker(void*) {
    CoInitialize(nullptr);
    int32_t code = runInstallation(progressRun);
    CoUninitialize();
    exitInstaller(code);
}

}  // namespace

void takeCommandLine() {
    const wchar_t* whole = GetCommandLineW();
    CommandLine line;
    CommandLineResult parsed = parseArguments(argumentsOf(whole), kInstallerSwitches, &line);
    if (line.given & SwitchVerySilent) mode = RunMode::NoWindow;
    else if (line.given & SwitchSilent) mode = RunMode::ProgressWindow;
    noShortcut = (line.given & SwitchNoShortcut) != 0;
    noStartMenu = (line.given & SwitchNoStartMenu) != 0;
    closeApplications = (line.given & SwitchCloseApplications) != 0;

    if (parsed == CommandLineOk && (line.given & SwitchHelp)) {
        showMessageBox(kUsageText, MB_ICONINFORMATION, kUsageTitle);
        exitInstaller(ExitInstalled);
    }
    if (parsed != CommandLineOk) refuseCommandLine(kBadSwitch, line.offending.p, line.offending.n);
    const ScopeDecision decided = decideScope(line.given, mode == RunMode::Window, processTokenFacts(), restartedForElevation());
    if (decided.action == ScopeAction::Refused) refuseCommandLine(kBothScopes, nullptr, 0);
    // The elevated copy writes the log and holds the installation: this
    // process only waits for it.
    if (decided.action == ScopeAction::RestartElevated) exitInstaller(restartElevated());
    scope = decided.scope;
    if (!line.log.empty() && !openRunLog(line.log.p, line.log.n))
        refuseCommandLine(kLogNotCreated, line.log.p, line.log.n);
    logLine({kLogCommandLine, whole});
    if (restartedForElevation()) logLine({kLogRestartedCopy});
    if (decided.action == ScopeAction::NeedsElevation) {
        logLine({kLogNeedsElevation});
        exitInstaller(ExitNeedsElevation);
    }
    if (decided.systemDefault) logLine({kLogSystemForAllUsers});
    if (line.given & SwitchFolder) {
        wchar_t folder[kFolderCapacity];
        if (normaliseInstallFolder(line.folder, folder, kFolderCapacity) != FolderFine)
            refuseCommandLine(kBadFolder, line.folder.p, line.folder.n);
        const wchar_t root[] = {folder[0], L':', L'\\', L'\0'};
        UINT drive = GetDriveTypeW(root);
        if (drive == DRIVE_NO_ROOT_DIR || drive == DRIVE_UNKNOWN)
            refuseCommandLine(kBadFolder, line.folder.p, line.folder.n);
        folderGiven = WideText::of(folder);
    }
}

RunMode runMode() { return mode; }

const WideText& installFolderGiven() { return folderGiven; }

void claimInstallation() {
    wchar_t brand[16];
    wsprintfW(brand, L"%d", static_cast<int>(brandNumberRecord));
    WideText name = wideConcat({L"Global\\ZvInstall.", brand, L".", product().product});
    SetLastError(ERROR_SUCCESS);
    installationMutex.reset(CreateMutexW(nullptr, FALSE, name));
    DWORD error = GetLastError();
    // Another user's installation holds it where this one may not open it.
    if (error != ERROR_ALREADY_EXISTS && error != ERROR_ACCESS_DENIED) return;
    if (mode != RunMode::Window) {
        logLine({kLogAnotherRunning});
        exitInstaller(ExitAnotherRunning);
    }
    if (HWND running = FindWindowW(nullptr, wideFromUtf8(kMainWindowTitle))) {
        if (IsIconic(running)) ShowWindow(running, SW_RESTORE);
        SetForegroundWindow(running);
    }
    exitInstaller(0);
}

void onStartClicked() {
    if (windowRunGoing) return;  // one installation at a time
    showMessageBox(kStartWarning, 0);
    if (windowRunGoing.exchange(true)) return;
    OwnedHandle thread(CreateThread(nullptr, 0, windowWorker, nullptr, 0, nullptr));
    if (!thread) windowRunGoing = false;
}

void installWithoutWindow() {
    InstallRun run;
    prepare(run, RunMode::NoWindow, startingInstallFolder());
    exitInstaller(runInstallation(run));
}

void startProgressWindowInstall() {
    prepare(progressRun, RunMode::ProgressWindow, startingInstallFolder());
    OwnedHandle thread(CreateThread(nullptr, 0, progressWindowWorker, nullptr, 0, nullptr));
    if (!thread) exitInstaller(ExitFailed);
}

void endByCloseMark() {
    if (mode == RunMode::Window) {
        logLine({kLogClosedByUser});
        exitInstaller(0);
    }
    progressRun.cancelRequested = true;
}
