// The step that writes the product archive to a temporary file, held from
// its creation until it is deleted at the end of the run.
#include <windows.h>

#include "app/held_archive.h"
#include "app/install_rules.h"
#include "app/install_run.h"
#include "app/run_log.h"
#include "app/texts.h"

namespace {

// Writes the product archive under the first candidate name in the folder
// that is free, and keeps it held; false, with the Windows error as the last
// error, when it could not be written.
bool writeArchiveInto(const wchar_t* folderPrefix) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        HoldResult held = holdNewArchive(archiveCandidate(folderPrefix, attempt));
        if (held == HoldResult::NameTaken) continue;
        if (held == HoldResult::Created && writeHeldArchive()) return true;
        DWORD error = GetLastError();  // kept for the run log
        deleteHeldArchive();           // a partial file of ours
        SetLastError(error);
        return false;
    }
    return false;
}

// The temporary folder, or failing that the root of the install folder's
// drive. The folder's first character is taken as its drive letter even
// when it is not one (a "\\\\" network name): that write then fails.
bool writeArchive(InstallRun& run) {
    show(run, kStatusWriting);
    wchar_t temporary[MAX_PATH + 1];
    DWORD n = GetTempPathW(MAX_PATH + 1, temporary);
    bool written = (n > 0 && n <= MAX_PATH && writeArchiveInto(withBackslash(temporary))) ||
                   writeArchiveInto(wideConcat({WideText(run.folder.c_str(), 1), L":\\"}));
    if (!written) {
        logWindowsError({kLogArchiveFailed}, GetLastError());
        return false;
    }
    run.archive = WideText::of(heldArchivePath());
    logLine({kLogArchiveWritten, run.archive});
    return true;
}

void deleteArchive(InstallRun& run, bool) {
    if (run.archive.empty()) return;
    logLine({deleteHeldArchive() ? kLogRemoved : kLogNotRemoved, run.archive});
}

}  // namespace

const InstallStep kArchiveStep = {writeArchive, deleteArchive};
