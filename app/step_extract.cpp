// The step that unpacks the product archive into the install folder through
// its hold, with the extraction engine. Every file call passes through a seam
// that logs each folder made, file begun and thing removed, and each failure
// with its Windows error as it happens; the window's bar follows the items.
#include <windows.h>

#include "app/held_archive.h"
#include "app/install_run.h"
#include "app/run_log.h"
#include "app/texts.h"
#include "ui/control_services.h"
#include "ui/layout.h"
#include "unzip/zip_extractor.h"

namespace {

// The engine's paths are UTF-8; the log takes them as UTF-16.
struct EnginePath {
    explicit EnginePath(const char* utf8) : wide(wideFromUtf8(utf8)) {}
    WideText wide;
};

// The run the engine works for (one at a time), and what the log needs to
// say why a run failed. A failed run without a failed call was stopped by
// the archive's own data.
struct LoggedFiles {
    InstallRun* run;
    const FileSeam* platform;
    bool callFailed;  // since the last file was begun
    bool explained;   // the log says why the run failed
    Text lastFile;    // the last file the engine began to write
};
LoggedFiles logged;

// Before the first removal (the engine removes only after a failure), or
// after the run: a failure without a failed call was the archive's.
void explainFailure() {
    if (logged.explained) return;
    logged.explained = true;
    if (logged.run->cancelRequested || logged.callFailed) return;
    logLine({kLogArchiveDamaged,
             logged.lastFile.empty() ? logged.run->archive : EnginePath(logged.lastFile.get()).wide});
}

void noteFailure(const char* path, uint32_t error) {
    logged.callFailed = true;
    logWindowsError({kLogFailed, EnginePath(path).wide}, error);
}
void noteFailure(const char* path) { noteFailure(path, GetLastError()); }

const FileSeam& platform() { return *logged.platform; }

void* loggedOpenRead(void*, const char* path) {
    void* file = platform().openRead(platform().opaque, path);
    if (!file) noteFailure(path);
    return file;
}
void* loggedCreateWrite(void*, const char* path, uint32_t attributes, bool* existed) {
    void* file = platform().createWrite(platform().opaque, path, attributes, existed);
    if (!file) {
        noteFailure(path);
        return nullptr;
    }
    logged.callFailed = false;
    logged.lastFile = Text(path);
    logLine({kLogFileWritten, EnginePath(path).wide});
    return file;
}
uint32_t loggedRead(void*, void* file, void* buffer, uint32_t size) {
    return platform().read(platform().opaque, file, buffer, size);
}
bool loggedWrite(void*, void* file, const void* data, uint32_t size) {
    SetLastError(ERROR_SUCCESS);
    bool ok = platform().write(platform().opaque, file, data, size);
    // A write to a disk file that ends short without an error (as Wine
    // reports it) has found the disk full.
    if (!ok) noteFailure(logged.lastFile.get(), GetLastError() ? GetLastError() : ERROR_DISK_FULL);
    return ok;
}
bool loggedSeek(void*, void* file, uint64_t offset, SeekOrigin origin) {
    return platform().seek(platform().opaque, file, offset, origin);
}
uint64_t loggedTell(void*, void* file) { return platform().tell(platform().opaque, file); }
bool loggedIsDiskFile(void*, void* file) { return platform().isDiskFile(platform().opaque, file); }
bool loggedSetTimes(void*, void* file, const FileTime* creation, const FileTime* access, const FileTime* write,
                    uint32_t attributes) {
    bool ok = platform().setTimesAndAttributes(platform().opaque, file, creation, access, write, attributes);
    if (!ok) noteFailure(logged.lastFile.get());
    return ok;
}
void loggedClose(void*, void* file) { platform().close(platform().opaque, file); }
bool loggedExists(void*, const char* path) { return platform().exists(platform().opaque, path); }
bool loggedCreateFolder(void*, const char* path) {
    bool ok = platform().createFolder(platform().opaque, path);
    if (ok) logLine({kLogFolderMade, EnginePath(path).wide});
    else noteFailure(path);
    return ok;
}
void loggedSetNormal(void*, const char* path) { platform().setNormalAttributes(platform().opaque, path); }
bool loggedRemove(bool (*remove)(void*, const char*), const char* path) {
    explainFailure();
    bool ok = remove(platform().opaque, path);
    if (ok) logLine({kLogRemoved, EnginePath(path).wide});
    else logWindowsError({kLogNotRemoved, EnginePath(path).wide}, GetLastError());
    return ok;
}
bool loggedRemoveFile(void*, const char* path) { return loggedRemove(platform().removeFile, path); }
bool loggedRemoveFolder(void*, const char* path) { return loggedRemove(platform().removeFolder, path); }
bool loggedReadStart(void*, const char* path, void* buffer, uint32_t size) {
    bool ok = platform().readStart(platform().opaque, path, buffer, size);
    if (!ok) noteFailure(path);
    return ok;
}
Text loggedCurrentFolder(void*) { return platform().currentFolder(platform().opaque); }

const FileSeam kLoggedSeam = {
    nullptr,         loggedOpenRead,     loggedCreateWrite, loggedRead,       loggedWrite,
    loggedSeek,      loggedTell,         loggedIsDiskFile,  loggedSetTimes,   loggedClose,
    loggedExists,    loggedCreateFolder, loggedSetNormal,   loggedRemoveFile, loggedRemoveFolder,
    loggedReadStart, loggedCurrentFolder,
};

// After each item: the bar, and a cancel asked for meanwhile.
void itemDone(uint32_t current, uint32_t total, ZipExtractor& engine) {
    if (logged.run->cancelRequested) {
        explainFailure();  // nothing to explain: the user ended it
        engine.Cancel();
    }
    if (!logged.run->withWindow) return;
    // Two writes on purpose: the position is the percentage first, then the
    // percentage's share of the maximum (truncated: 205 gives 204 at 100).
    int32_t percent = progressPercent(current, total);
    writeInt(kMainWindowId, kProgressBarId, PropProgressPosition, percent);
    int32_t maximum = readInt(kMainWindowId, kProgressBarId, PropProgressMaximum);
    writeInt(kMainWindowId, kProgressBarId, PropProgressPosition,
             static_cast<int32_t>(maximum / 100.0 * static_cast<double>(percent)));
}

bool extract(InstallRun& run) {
    if (run.withWindow) writeInt(kMainWindowId, kProgressBarId, PropVisible, 1);
    show(run, kStatusExtracting);
    logged = {&run, &heldArchiveSeam(), false, false, Text()};
    ZipExtractor engine(ControlIdentity(), kLoggedSeam);
    engine.SetProgressCallback(itemDone);
    run.extracted = engine.Run(heldArchiveEnginePath(), utf8FromWide(run.folder).get()) == 1;
    if (run.extracted) return true;
    explainFailure();
    show(run, kStatusExtractFailed);
    return false;
}

}  // namespace

const InstallStep kExtractStep = {extract, nullptr};
