// The install location: the created step, disk figures, the folder browser
// and the install label's press handler.
#include "app/location.h"

#include <windows.h>
#include <shlobj.h>

#include "app/install_rules.h"
#include "app/product.h"
#include "app/texts.h"
#include "app/session.h"
#include "runtime/owners.h"
#include "ui/control_services.h"
#include "ui/layout.h"

void onWindowCreated() {
    writeInt(kMainWindowId, kMainWindowControlId, PropWidth, kMainWindowWidth);
    writeInt(kMainWindowId, kMainWindowControlId, PropHeight, kMainWindowHeight);
    writeInt(kMainWindowId, kMainWindowControlId, PropTop, 300);
    writeWideText(kMainWindowId, kInstallLabelId, PropCaptionWide, startingInstallFolder());
}

WideText defaultInstallFolder() {
    int64_t usedMB = 0, freeMB = 0, totalMB = 0;
    queryDiskSpace(L"d:", &usedMB, &freeMB, &totalMB);
    const ProductIdentity& id = product();
    return wideConcat({chooseDriveRoot(freeMB), id.company, L"\\", id.product});
}

WideText startingInstallFolder() {
    WideText folder = defaultInstallFolder();
    return installFolderGiven().empty() ? folder : installFolderGiven();
}

WideText installFolder() { return readWideText(kMainWindowId, kInstallLabelId, PropCaptionWide); }

bool queryDiskSpace(const wchar_t* drive, int64_t* usedMB, int64_t* freeMB, int64_t* totalMB) {
    // The counts start from the caller's zeros, so that a failed query leaves
    // them at 0 and the drive choice falls to C:.
    ULARGE_INTEGER available, total, totalFree;
    available.QuadPart = static_cast<uint64_t>(*usedMB);
    total.QuadPart = static_cast<uint64_t>(*totalMB);
    totalFree.QuadPart = static_cast<uint64_t>(*freeMB);
    BOOL ok = GetDiskFreeSpaceExW(drive, &available, &total, &totalFree);
    DiskFigures f = megabytesFromBytes(static_cast<int64_t>(available.QuadPart),
                                       static_cast<int64_t>(total.QuadPart),
                                       static_cast<int64_t>(totalFree.QuadPart));
    *usedMB = f.usedMB;
    *freeMB = f.freeMB;
    *totalMB = f.totalMB;
    return ok != FALSE;
}

namespace {
// A buffer of 260 spaces and a NUL, as the dialog and the path lookup get it.
void fillWithSpaces(wchar_t (&buffer)[MAX_PATH + 1]) {
    for (int i = 0; i < MAX_PATH; ++i) buffer[i] = L' ';
    buffer[MAX_PATH] = L'\0';
}
}  // namespace

WideText browseForFolder(void* owner, const char* title) {
    HWND ownerWindow = static_cast<HWND>(owner);
    CoTaskMemory<ITEMIDLIST> desktop;  // null when the lookup failed; its result is not needed
    SHGetFolderLocation(ownerWindow, CSIDL_DESKTOP, nullptr, 0, desktop.out());

    WideText titleText(textEmpty(title) ? kChooseFolderDefault : title);
    // Filled with spaces: after Cancel the name trims to nothing, which the
    // answer's rule takes for "no choice".
    wchar_t displayName[MAX_PATH + 1];
    fillWithSpaces(displayName);
    BROWSEINFOW request = {};
    request.hwndOwner = ownerWindow;
    request.pidlRoot = desktop.get();
    request.pszDisplayName = displayName;
    request.lpszTitle = titleText;
    request.ulFlags = 0x77;  // file-system folders, no domain, status, edit box, validate, new style
    CoTaskMemory<ITEMIDLIST> item(SHBrowseForFolderW(&request));

    wchar_t path[MAX_PATH + 1];
    fillWithSpaces(path);
    bool found = item && SHGetPathFromIDListW(item.get(), path);
    return folderBrowserAnswer(displayName, item.held(), found ? path : nullptr);
}

void onInstallLabelPressed(int32_t, int32_t, int32_t) {
    HWND owner = getWindowHandle(kMainWindowId, kMainWindowControlId);
    WideText chosen = browseForFolder(owner, kChooseInstallFolder);
    if (chosen.empty()) return;
    writeWideText(kMainWindowId, kInstallLabelId, PropCaptionWide,
                  wideConcat({chosen, L"\\", product().product}));
}
