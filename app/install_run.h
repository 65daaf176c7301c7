#pragma once
// One installation, the same for every mode: a run record made at the start
// holds what the run decided (the claimed folder, the product, the options)
// and what each step made; one list of steps (install_run.cpp) carries it
// out. The window adds what it shows (the bar, the status line), through
// show() and the record's `withWindow`; every mode logs (a no-op without
// /LOG=). A folder chosen in the window after the start changes nothing.
#include <atomic>
#include <cstdint>

#include "app/deployment.h"
#include "app/product.h"
#include "app/registration.h"
#include "app/scope_rules.h"
#include "app/shell_link.h"
#include "runtime/wide.h"

enum class RunMode { Window, ProgressWindow, NoWindow };

struct InstallRun {
    RunMode mode = RunMode::NoWindow;
    bool withWindow = false;  // the window shows the run (the window, /SILENT)
    const ProductIdentity* product = nullptr;
    InstallScope scope = InstallScope::CurrentUser;
    WideText folder;          // the install folder, fixed at the start
    bool desktopShortcut = true;
    bool startMenuShortcut = true;
    bool closeApplications = false;  // /CLOSEAPPLICATIONS: programs running from the folder are asked to close

    // Set from another thread when the user ends the run: honoured until the
    // product is in place, after which the run completes.
    std::atomic<bool> cancelRequested{false};

    // What the steps made.
    WideText archive;      // the temporary archive written
    bool extracted = false;
    InstallList made;      // what the install list records: shortcuts, files, folders
    int failedStep = -1;   // index of the step that stopped the run, -1 for none
    int32_t failureCode = ExitFailed;  // the exit code of a failed run; a step may name another
};

// The first steps, by index, for what the window tells of their failure.
enum InstallStepIndex : int {
    StepScope = 0,  // no installation of the other scope
    StepArchive,    // the temporary archive
};

// Carries out the steps in order on the calling thread (COM initialised on
// it). After a failure, or a cancel before the product is in place, the
// steps that ran are taken back in reverse order. `completed`, when given,
// runs once every step has, before the steps let go of what they hold (the
// temporary archive, the install folder): the window's completion box.
// Answers the exit code: ExitInstalled, ExitUserEnded, or for a failure the
// run's failureCode (ExitFailed unless the failed step named another).
int32_t runInstallation(InstallRun& run, void (*completed)(InstallRun& run) = nullptr);

// The status line, when the run has a window.
void show(const InstallRun& run, const char* status);

// Saves the product's shortcut, started in the install folder, in `place`
// of the run's scope, lists it as `kind` and logs it. True when it was
// saved. step_shortcut.cpp.
bool makeShortcut(InstallRun& run, ShortcutPlace place, const wchar_t* kind, const char* madeLine,
                  const char* failedLine);

// --- The steps (each in its own file) ------------------------------------
// `run` answers false when the installation cannot go on; `end`, called for
// every step that ran, in reverse order, once the run is over (`failed`: it
// did not complete), releases or takes back what the step holds or made.
struct InstallStep {
    bool (*run)(InstallRun& run);
    void (*end)(InstallRun& run, bool failed);
};

extern const InstallStep kScopeStep;           // step_scope.cpp
extern const InstallStep kArchiveStep;         // step_archive.cpp
extern const InstallStep kFolderStep;          // step_folder.cpp
extern const InstallStep kRunningProductStep;  // step_running_product.cpp
extern const InstallStep kExtractStep;         // step_extract.cpp
extern const InstallStep kDesktopShortcutStep; // step_shortcut.cpp
extern const InstallStep kStartMenuStep;       // step_start_menu.cpp
extern const InstallStep kRegisterStep;        // step_register.cpp
