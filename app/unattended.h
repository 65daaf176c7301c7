#pragma once
// Unattended runs: the command line, one installation at a time, and the
// installation road of /S (no window) and /SILENT (the progress window,
// no questions). Without switches none of this changes the window's road.
#include <cstdint>

enum class RunMode : uint8_t {
    Window,          // no switch: the window as the user drives it
    ProgressWindow,  // /SILENT
    NoWindow,        // /S, /VERYSILENT
};

// Reads the command line before anything else (a relative /LOG= file is
// taken in the folder the installer was started in). Shows the switches and
// ends with 0 for /?; refuses a bad line with 87, with a box unless /S.
void takeCommandLine();
RunMode runMode();
// The install folder /D= or /DIR= gave (GBK), or null.
const char* installFolderGiven();

// Holds the product's installation mutex for the rest of the run. When
// another installation of the product holds it: 1618 for /S and /SILENT;
// the window brings the running installer's window to the front and ends
// with 0. Selects brand and product.
void claimInstallation();

// /S: installs without a window and ends the process with the exit code.
[[noreturn]] void installWithoutWindow();
// /SILENT: the installation starts on its worker once the window is shown.
void startProgressWindowInstall();

// The close mark: 1602 during /SILENT (logged), 0 in the window.
[[noreturn]] void endByCloseMark();
