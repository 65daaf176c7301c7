#include "app/held_archive.h"

#include <windows.h>

#include <cstring>

#include "data/embedded.h"
#include "runtime/owners.h"
#include "runtime/wide.h"
#include "runtime/write_file.h"

namespace {

// Main thread never touches these: the worker creates, reads and deletes the
// archive, one worker at a time.
OwnedHandle hold;
WideText holdPath;
Text holdEnginePath;  // UTF-8

bool isHeldPath(const char* path) {
    return hold && path && std::strcmp(path, holdEnginePath.c_str()) == 0;
}

// A second handle on the held file with its own position. It asks for no
// write access and lets the hold keep its own, so the hold's sharing (read
// only) is what every other opener meets.
HANDLE reopenHeld() {
    HANDLE h = ReOpenFile(hold.get(), GENERIC_READ,
                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, 0);
    return h == INVALID_HANDLE_VALUE ? nullptr : h;
}

void* openRead(void*, const char* path) {
    if (isHeldPath(path)) return reopenHeld();
    const FileSeam& platform = platformFileSeam();
    return platform.openRead(platform.opaque, path);
}

bool exists(void*, const char* path) {
    if (isHeldPath(path)) return true;
    const FileSeam& platform = platformFileSeam();
    return platform.exists(platform.opaque, path);
}

bool readStart(void*, const char* path, void* buffer, uint32_t size) {
    const FileSeam& platform = platformFileSeam();
    if (!isHeldPath(path)) return platform.readStart(platform.opaque, path, buffer, size);
    OwnedHandle file(reopenHeld());
    DWORD got = 0;
    return file && ReadFile(file.get(), buffer, size, &got, nullptr) && got == size;
}

// The platform's table with the three calls that name the archive replaced.
// The Windows table keeps no state in `opaque`, so its other calls are used
// as they are.
FileSeam makeSeam() {
    FileSeam seam = platformFileSeam();
    seam.openRead = openRead;
    seam.exists = exists;
    seam.readStart = readStart;
    return seam;
}

const FileSeam kHeldSeam = makeSeam();

}  // namespace

HoldResult holdNewArchive(const wchar_t* path) {
    deleteHeldArchive();
    // CREATE_NEW: never a check first and a create after, which another
    // process could come between. DELETE access lets the hold remove it.
    HANDLE h = CreateFileW(path, GENERIC_READ | GENERIC_WRITE | DELETE, FILE_SHARE_READ,
                           nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ? HoldResult::NameTaken
                                                                           : HoldResult::Failed;
    }
    hold.reset(h);
    holdPath = WideText::of(path);
    holdEnginePath = utf8FromWide(path);
    return HoldResult::Created;
}

bool writeHeldArchive() { return hold && writeToFile(hold.get(), {&productArchive}); }

const wchar_t* heldArchivePath() { return hold ? holdPath.c_str() : L""; }
const char* heldArchiveEnginePath() { return hold ? holdEnginePath.c_str() : ""; }

const FileSeam& heldArchiveSeam() { return kHeldSeam; }

bool deleteHeldArchive() {
    if (!hold) return true;
    FILE_DISPOSITION_INFO disposition = {TRUE};
    bool deleted = SetFileInformationByHandle(hold.get(), FileDispositionInfo, &disposition,
                                              sizeof disposition) != FALSE;
    hold.reset();
    holdPath = WideText();
    holdEnginePath = Text();
    return deleted;
}
