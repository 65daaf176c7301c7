// Completion: the progress handler moves the bar and, at 100 percent,
// finishes the installation and ends the installer.
#include "app/completion.h"

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <cwchar>

#include "app/install_rules.h"
#include "app/location.h"
#include "app/product.h"
#include "app/registration.h"
#include "app/texts.h"
#include "app/worker.h"
#include "data/embedded.h"
#include "runtime/fatal.h"
#include "runtime/owners.h"
#include "runtime/runtime.h"
#include "runtime/wide.h"
#include "ui/control_services.h"
#include "ui/layout.h"

namespace {

constexpr uint32_t kYesNoInformation = MB_YESNO | MB_ICONINFORMATION;  // 68
// 5 is Yes in the message-box service's own numbering (IDOK counted as 0),
// not IDYES (6): the service answers button - IDOK.
constexpr int32_t kAnswerYes = 5;

// The shell-link class and the two interfaces used, defined here rather than
// linked from libuuid, which brings a whole table of identifiers along.
constexpr CLSID kShellLinkClass = {0x00021401, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr IID kShellLinkW = {0x000214F9, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr IID kPersistFile = {0x0000010B, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

// Saves a shortcut to `target`, started in `folder`, at `path` (".lnk"
// appended by the rule of shortcutFileName). Answers true when it was saved.
bool createShortcut(const char* path, const char* target, const char* folder) {
    ComPtr<IShellLinkW> link;
    if (FAILED(CoCreateInstance(kShellLinkClass, nullptr, CLSCTX_INPROC_SERVER, kShellLinkW,
                                link.out())))
        return false;
    link->SetPath(WideText(target));
    link->SetWorkingDirectory(WideText(folder));
    link->SetShowCmd(SW_SHOW);
    ComPtr<IPersistFile> file;
    if (FAILED(link->QueryInterface(kPersistFile, file.out()))) return false;
    return SUCCEEDED(file->Save(WideText(shortcutFileName(path).get()), TRUE));
}

// Starts the program in a normal window, in `folder`, and waits at most a
// second for it to become idle. Never in the installer's own current folder:
// that is where the installer was downloaded, and a DLL the product asks for
// without a path would be looked for there. The path is passed as
// the application name and quoted on the command line, so that a folder
// with spaces can never start another program.
void runProgram(const char* program, const char* folder) {
    WideText application(program);
    WideText quoted(concat({"\"", program, "\""}).get());
    size_t n = wcslen(quoted) + 1;
    HeapBuffer<wchar_t> commandLine(static_cast<wchar_t*>(allocateOrDie(n * sizeof(wchar_t))));
    wcscpy(commandLine.get(), quoted);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(application, commandLine.get(), nullptr, nullptr, FALSE, 0, nullptr,
                        WideText(folder), &startup, &process))
        return;
    OwnedHandle thread(process.hThread), started(process.hProcess);
    WaitForInputIdle(started.get(), 1000);
}

Text programPath(const char* folder) { return concat({folder, "\\", productName.get(), ".exe"}); }
Text programPath() { return programPath(installFolder().get()); }

}  // namespace

void moveProgressBar(int32_t percent) {
    // Two writes on purpose: the position is the percentage first, then the
    // percentage's share of the maximum (truncated: 205 gives 204 at 100).
    writeInt(kMainWindowId, kProgressBarId, PropProgressPosition, percent);
    int32_t maximum = readInt(kMainWindowId, kProgressBarId, PropProgressMaximum);
    writeInt(kMainWindowId, kProgressBarId, PropProgressPosition,
             static_cast<int32_t>(maximum / 100.0 * static_cast<double>(percent)));
}

void showFinishPicture() {
    writeBytes(kMainWindowId, kStartButtonId, PropPictureNormal, &finishPicture);
    writeBytes(kMainWindowId, kStartButtonId, PropPictureHot, &finishPicture);
}

Text desktopShortcutPath() { return concat({specialFolder(kDesktopFolder).get(), productName.get()}); }

bool makeDesktopShortcut(const char* installFolder) {
    return createShortcut(desktopShortcutPath().get(), programPath(installFolder).get(),
                          installFolder);
}

void onExtractProgress(int32_t percent) {
    moveProgressBar(percent);
    if (percent != 100) return;

    showFinishPicture();
    registerInstallation(installFolder().get());
    bool saved = makeDesktopShortcut(installFolder().get());
    writeText(kMainWindowId, kStatusLabelId, PropCaption,
              saved ? kStatusShortcutMade : kStatusShortcutFailed);
    if (showMessageBox(kCompletionText, kYesNoInformation, kCompletionTitle) == kAnswerYes)
        runProgram(programPath().get(), installFolder().get());
    writeInt(kMainWindowId, kProgressBarId, PropVisible, 0);
    deleteArchiveWritten();
    exitInstaller(0);
}
