// Unattended runs: the command line, the product's installation mutex, and
// one road for /S and /SILENT. The road is the window's own steps (the
// temporary archive, the extraction engine, the shortcut, the finish),
// called in order without questions, with the engine's file calls passed
// through a seam that logs every file and folder it makes or removes and
// reads the archive only through its hold.
#include "app/unattended.h"

#include <windows.h>
#include <objbase.h>

#include "app/command_line.h"
#include "app/completion.h"
#include "app/folder_security.h"
#include "app/held_archive.h"
#include "app/install_rules.h"
#include "app/location.h"
#include "app/product.h"
#include "app/registration.h"
#include "app/run_log.h"
#include "app/texts.h"
#include "app/worker.h"
#include "data/embedded.h"
#include "runtime/fatal.h"
#include "runtime/owners.h"
#include "runtime/runtime.h"
#include "runtime/wide.h"
#include "ui/control_services.h"
#include "ui/layout.h"
#include "unzip/zip_extractor.h"

namespace {

RunMode mode = RunMode::Window;
bool noShortcut = false;
Text folderGiven;
OwnedHandle installationMutex;  // held until the process ends

[[noreturn]] void finishRun(int32_t code) {
    closeRunLog(code);
    exitInstaller(code);
}

[[noreturn]] void refuseCommandLine(const char* reason, const char* detail) {
    logLine({kLogBadCommandLine, reason, detail});
    if (mode != RunMode::NoWindow)
        showMessageBox(concat({reason, detail, "\r\n\r\n", kUsageText}).get(), MB_ICONERROR,
                       kUsageTitle);
    finishRun(ExitBadCommandLine);
}

// The engine's file calls, passed through to the held archive's seam (the
// archive read through its hold, everything else the platform's) and logged:
// each folder made, file begun and thing removed, and each failure with its
// Windows error as it happens. A failed run without a failed call was
// stopped by the archive's own data.
struct LoggedFiles {
    const FileSeam* platform;
    bool callFailed;  // since the last file was begun
    bool explained;   // the log says why the run failed
    Text lastFile;    // the last file the engine began to write
    Text archive;
};
LoggedFiles logged;

// Before the first removal (the engine removes only after a failure), or
// after the run: a failure without a failed call was the archive's.
void explainFailure() {
    if (logged.explained) return;
    logged.explained = true;
    if (!logged.callFailed)
        logLine({kLogArchiveDamaged,
                 logged.lastFile.empty() ? logged.archive.get() : logged.lastFile.get()});
}

void noteFailure(const char* path, uint32_t error) {
    logged.callFailed = true;
    logWindowsError({kLogFailed, path}, error);
}
void noteFailure(const char* path) { noteFailure(path, GetLastError()); }

void* loggedOpenRead(void*, const char* path) {
    void* file = logged.platform->openRead(logged.platform->opaque, path);
    if (!file) noteFailure(path);
    return file;
}
void* loggedCreateWrite(void*, const char* path, uint32_t attributes, bool* existed) {
    void* file = logged.platform->createWrite(logged.platform->opaque, path, attributes, existed);
    if (!file) {
        noteFailure(path);
        return nullptr;
    }
    logged.callFailed = false;
    logged.lastFile = Text(path);
    logLine({kLogFileWritten, path});
    return file;
}
uint32_t loggedRead(void*, void* file, void* buffer, uint32_t size) {
    return logged.platform->read(logged.platform->opaque, file, buffer, size);
}
bool loggedWrite(void*, void* file, const void* data, uint32_t size) {
    SetLastError(ERROR_SUCCESS);
    bool ok = logged.platform->write(logged.platform->opaque, file, data, size);
    // A write to a disk file that ends short without an error (as Wine
    // reports it) has found the disk full.
    if (!ok) noteFailure(logged.lastFile.get(), GetLastError() ? GetLastError() : ERROR_DISK_FULL);
    return ok;
}
bool loggedSeek(void*, void* file, uint64_t offset, SeekOrigin origin) {
    return logged.platform->seek(logged.platform->opaque, file, offset, origin);
}
uint64_t loggedTell(void*, void* file) { return logged.platform->tell(logged.platform->opaque, file); }
bool loggedIsDiskFile(void*, void* file) {
    return logged.platform->isDiskFile(logged.platform->opaque, file);
}
bool loggedSetTimes(void*, void* file, const FileTime* creation, const FileTime* access,
                    const FileTime* write, uint32_t attributes) {
    bool ok = logged.platform->setTimesAndAttributes(logged.platform->opaque, file, creation, access,
                                                     write, attributes);
    if (!ok) noteFailure(logged.lastFile.get());
    return ok;
}
void loggedClose(void*, void* file) { logged.platform->close(logged.platform->opaque, file); }
bool loggedExists(void*, const char* path) {
    return logged.platform->exists(logged.platform->opaque, path);
}
bool loggedCreateFolder(void*, const char* path) {
    bool ok = logged.platform->createFolder(logged.platform->opaque, path);
    if (ok) logLine({kLogFolderMade, path});
    else noteFailure(path);
    return ok;
}
void loggedSetNormal(void*, const char* path) {
    logged.platform->setNormalAttributes(logged.platform->opaque, path);
}
bool loggedRemoveFile(void*, const char* path) {
    explainFailure();
    bool ok = logged.platform->removeFile(logged.platform->opaque, path);
    if (ok) logLine({kLogRemoved, path});
    else logWindowsError({kLogNotRemoved, path}, GetLastError());
    return ok;
}
bool loggedRemoveFolder(void*, const char* path) {
    explainFailure();
    bool ok = logged.platform->removeFolder(logged.platform->opaque, path);
    if (ok) logLine({kLogRemoved, path});
    else logWindowsError({kLogNotRemoved, path}, GetLastError());
    return ok;
}
bool loggedReadStart(void*, const char* path, void* buffer, uint32_t size) {
    bool ok = logged.platform->readStart(logged.platform->opaque, path, buffer, size);
    if (!ok) noteFailure(path);
    return ok;
}
Text loggedCurrentFolder(void*) { return logged.platform->currentFolder(logged.platform->opaque); }

const FileSeam kLoggedSeam = {
    nullptr,         loggedOpenRead,     loggedCreateWrite, loggedRead,       loggedWrite,
    loggedSeek,      loggedTell,         loggedIsDiskFile,  loggedSetTimes,   loggedClose,
    loggedExists,    loggedCreateFolder, loggedSetNormal,   loggedRemoveFile, loggedRemoveFolder,
    loggedReadStart, loggedCurrentFolder,
};

void setStatus(const char* text) { writeText(kMainWindowId, kStatusLabelId, PropCaption, text); }

void showProgress(uint32_t current, uint32_t total, ZipExtractor&) {
    moveProgressBar(progressPercent(current, total));
}

// The road: archive, extraction, shortcut, clean-up. `withWindow` shows its
// steps in the window as the window's own road does. Answers the exit code.
int32_t installUnattended(bool withWindow) {
    Text folder = withWindow ? installFolder() : startingInstallFolder();
    logLine({kLogInstallFolder, folder.get()});
    if (withWindow) setStatus(kStatusWriting);
    if (!writeTemporaryArchive(folder.get())) {
        logWindowsError({kLogArchiveFailed}, GetLastError());
        return ExitFailed;
    }
    Text archive(heldArchivePath());
    logLine({kLogArchiveWritten, archive.get()});
    if (withWindow) {
        writeInt(kMainWindowId, kProgressBarId, PropVisible, 1);
        setStatus(kStatusExtracting);
    }

    int32_t extracted = 0;
    if (claimInstallFolder(folder.get())) {
        logged.platform = &heldArchiveSeam();
        logged.archive = archive;
        ZipExtractor engine(ControlIdentity(), kLoggedSeam);
        engine.SetProgressCallback(withWindow ? showProgress : nullptr);
        extracted = engine.Run(archive.get(), folder.get());
        if (extracted != 1) explainFailure();
    } else {
        logLine({kLogFolderRefused, folder.get()});
    }
    releaseInstallFolder(extracted != 1);
    logLine({deleteArchiveWritten() ? kLogRemoved : kLogNotRemoved, archive.get()});
    if (extracted != 1) {
        if (withWindow) setStatus(kStatusExtractFailed);
        return ExitFailed;
    }

    if (withWindow) showFinishPicture();
    // An installer packed without an uninstaller registers nothing.
    if (byteSetLength(&uninstallerProgram) != 0)
        logLine({registerInstallation(folder.get()) ? kLogRegistered : kLogNotRegistered,
                 folder.get()});
    if (noShortcut) {
        logLine({kLogNoShortcut});
    } else {
        Text shortcut = shortcutFileName(desktopShortcutPath().get());
        bool saved = makeDesktopShortcut(folder.get());
        logLine({saved ? kLogShortcutMade : kLogShortcutFailed, shortcut.get()});
        if (withWindow) setStatus(saved ? kStatusShortcutMade : kStatusShortcutFailed);
    }
    return ExitInstalled;
}

DWORD WINAPI progressWindowWorker(void*) {
    CoInitialize(nullptr);
    int32_t code = installUnattended(true);
    CoUninitialize();
    finishRun(code);
}

}  // namespace

void takeCommandLine() {
    const wchar_t* whole = GetCommandLineW();
    CommandLine line;
    CommandLineResult parsed = parseArguments(argumentsOf(whole), kInstallerSwitches, &line);
    if (line.given & SwitchVerySilent) mode = RunMode::NoWindow;
    else if (line.given & SwitchSilent) mode = RunMode::ProgressWindow;
    noShortcut = (line.given & SwitchNoShortcut) != 0;

    if (parsed == CommandLineOk && (line.given & SwitchHelp)) {
        showMessageBox(kUsageText, MB_ICONINFORMATION, kUsageTitle);
        exitInstaller(ExitInstalled);
    }
    if (parsed != CommandLineOk) {
        Text refused = fromWide(line.offending.p, static_cast<int>(line.offending.n));
        refuseCommandLine(kBadSwitch, refused.get());
    }
    // The window's own road keeps no log and always makes the shortcut.
    if (mode == RunMode::Window && (line.given & (SwitchLog | SwitchNoShortcut)))
        refuseCommandLine(kUnattendedOnly, nullptr);
    if (!line.log.empty() && !openRunLog(line.log.p, line.log.n))
        refuseCommandLine(kLogNotCreated, fromWide(line.log.p, static_cast<int>(line.log.n)).get());
    logLine({kLogCommandLine, fromWide(whole).get()});
    if (line.given & SwitchFolder) {
        Text shown = fromWide(line.folder.p, static_cast<int>(line.folder.n));
        wchar_t folder[kFolderCapacity];
        if (normaliseInstallFolder(line.folder, folder, kFolderCapacity) != FolderFine)
            refuseCommandLine(kBadFolder, shown.get());
        const wchar_t root[] = {folder[0], L':', L'\\', L'\0'};
        UINT drive = GetDriveTypeW(root);
        if (drive == DRIVE_NO_ROOT_DIR || drive == DRIVE_UNKNOWN)
            refuseCommandLine(kBadFolder, shown.get());
        folderGiven = gbkPath(folder);
        if (folderGiven.empty()) refuseCommandLine(kBadFolder, shown.get());
    }
}

RunMode runMode() { return mode; }

const char* installFolderGiven() { return folderGiven.get(); }

void claimInstallation() {
    selectBrandAndProduct();
    char digits[16];
    FixedText brand(digits, sizeof digits);
    brand.appendDecimal(brandNumberRecord);
    Text name = concat({"Global\\ZvInstall.", brand.c_str(), ".", productName.get()});
    SetLastError(ERROR_SUCCESS);
    installationMutex.reset(CreateMutexW(nullptr, FALSE, WideText(name.get())));
    DWORD error = GetLastError();
    // Another user's installation holds it where this one may not open it.
    if (error != ERROR_ALREADY_EXISTS && error != ERROR_ACCESS_DENIED) return;
    if (mode != RunMode::Window) {
        logLine({kLogAnotherRunning});
        finishRun(ExitAnotherRunning);
    }
    if (HWND running = FindWindowW(nullptr, WideText(kMainWindowTitle))) {
        if (IsIconic(running)) ShowWindow(running, SW_RESTORE);
        SetForegroundWindow(running);
    }
    exitInstaller(0);
}

void installWithoutWindow() { finishRun(installUnattended(false)); }

void startProgressWindowInstall() {
    HANDLE thread = CreateThread(nullptr, 0, progressWindowWorker, nullptr, 0, nullptr);
    if (!thread) finishRun(ExitFailed);
    CloseHandle(thread);
}

void endByCloseMark() {
    if (mode == RunMode::Window) exitInstaller(0);
    logLine({kLogClosedByUser});
    finishRun(ExitUserEnded);
}
