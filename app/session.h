#pragma once
// The run as a whole in each of its modes: the command line, the product's
// installation mutex, and how each mode starts the installation and ends
// the process. The installation itself is the same for all (install_run.h).
#include "app/install_run.h"
#include "runtime/wide.h"

// Reads the command line: the mode, the options and the log. A refused line
// ends the process with 87 (with a box unless /S); /? shows the switches.
void takeCommandLine();
RunMode runMode();
// The install folder /D= gave (normalised), or empty.
const WideText& installFolderGiven();

// Takes the product's installation mutex. When another installation of the
// product holds it: 1618 for /S and /SILENT; the window brings the running
// installer's window to the front and ends with 0.
void claimInstallation();

// The window's start button: the warning box, then the installation on a
// worker; after it the completion box (and the product on Yes), or the
// failure's box. Cancel in the box of a program running from the install
// folder ends the window with 0, as its close mark does.
void onStartClicked();
// /S: installs without a window and ends the process with the exit code.
[[noreturn]] void installWithoutWindow();
// /SILENT: the installation starts on its worker once the window is shown,
// and the process ends with its exit code.
void startProgressWindowInstall();

// The close mark: ends the window at once with 0. During /SILENT the run is
// cancelled instead: what it made is taken back and it ends with 1602 (once
// the product is in place it completes).
void endByCloseMark();
