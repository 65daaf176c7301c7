#include "app/folder_security.h"

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include "app/install_rules.h"
#include "runtime/list.h"
#include "runtime/owners.h"
#include "runtime/wide.h"

namespace {

// The worker's own, one run at a time.
OwnedHandle heldFolders[2];  // the folder at the drive root, the install folder
List<WideText> createdFolders;  // in the order they were made

using SecurityDescriptor = LocalMemory<void>;  // PSECURITY_DESCRIPTOR is a void*

// The user this process runs as, as its token says; `owner`: the owner it
// gives new objects (the Administrators group for an elevated administrator).
bool tokenSids(HeapBuffer<TOKEN_USER>* user, HeapBuffer<TOKEN_OWNER>* owner) {
    OwnedHandle token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.out())) return false;
    DWORD size = 0;
    GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
    user->reset(static_cast<TOKEN_USER*>(std::malloc(size ? size : 1)));
    if (!*user || !GetTokenInformation(token.get(), TokenUser, user->get(), size, &size))
        return false;
    size = 0;
    GetTokenInformation(token.get(), TokenOwner, nullptr, 0, &size);
    owner->reset(static_cast<TOKEN_OWNER*>(std::malloc(size ? size : 1)));
    return *owner && GetTokenInformation(token.get(), TokenOwner, owner->get(), size, &size);
}

bool isWellKnown(PSID sid, WELL_KNOWN_SID_TYPE type) { return IsWellKnownSid(sid, type) != FALSE; }

// An owner that may decide what an install folder holds: this user, the
// owner this user's new objects get, the Administrators group or SYSTEM.
bool trustedOwner(PSID owner) {
    HeapBuffer<TOKEN_USER> user;
    HeapBuffer<TOKEN_OWNER> tokenOwner;
    if (!owner || !tokenSids(&user, &tokenOwner)) return false;
    return EqualSid(owner, user.get()->User.Sid) || EqualSid(owner, tokenOwner.get()->Owner) ||
           isWellKnown(owner, WinBuiltinAdministratorsSid) || isWellKnown(owner, WinLocalSystemSid);
}

// Opens a folder itself (a link is not followed) and keeps it from being
// renamed or removed while the handle is open. Null when it is not a plain
// folder of a trusted owner. The name is asked too: Wine opens what a link
// leads to and tells of the link only by name.
HANDLE openTrustedFolder(const wchar_t* name) {
    HANDLE h = CreateFileW(name, FILE_READ_ATTRIBUTES | READ_CONTROL,
                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    OwnedHandle folder(h);
    BY_HANDLE_FILE_INFORMATION info;
    if (!folder || !GetFileInformationByHandle(h, &info)) return nullptr;
    DWORD byName = GetFileAttributesW(name);
    if (!(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
        ((info.dwFileAttributes | byName) & FILE_ATTRIBUTE_REPARSE_POINT))
        return nullptr;
    PSID owner = nullptr;
    SecurityDescriptor descriptor;
    if (GetSecurityInfo(h, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr,
                        nullptr, descriptor.out()) != ERROR_SUCCESS ||
        !trustedOwner(owner))
        return nullptr;
    return folder.release();
}


bool createFolder(const wchar_t* path, bool atDriveRoot) {
    SECURITY_ATTRIBUTES attributes = {sizeof attributes, nullptr, FALSE};
    SecurityDescriptor descriptor;
    if (atDriveRoot) {
        descriptor.reset(newProtectedFolderDescriptor());
        if (!descriptor) return false;
        attributes.lpSecurityDescriptor = descriptor.get();
    }
    if (!CreateDirectoryW(path, atDriveRoot ? &attributes : nullptr)) return false;
    createdFolders.append(WideText::of(path));
    return true;
}

// Creates the missing folders of `path` below its drive root; the one at the
// root gets the protected permissions.
bool createMissingFolders(const wchar_t* path, size_t rootFolderLength) {
    for (const wchar_t* p = path + 3;; ++p) {
        if (*p && *p != L'\\') continue;
        WideText prefix(path, static_cast<size_t>(p - path));
        DWORD attributes = GetFileAttributesW(prefix);
        if (attributes == INVALID_FILE_ATTRIBUTES && !createFolder(prefix, prefix.size() == rootFolderLength))
            return false;
        if (!*p) return true;
    }
}

}  // namespace

void* newProtectedFolderDescriptor() {
    HeapBuffer<TOKEN_USER> user;
    HeapBuffer<TOKEN_OWNER> owner;
    LocalMemory<wchar_t> sid;
    if (!tokenSids(&user, &owner) || !ConvertSidToStringSidW(user.get()->User.Sid, sid.out()))
        return nullptr;
    wchar_t sddl[256];
    if (wsprintfW(sddl, L"D:P(A;OICI;FA;;;%s)(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;BU)",
                  sid.get()) <= 0)
        return nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &descriptor,
                                                         nullptr);
    return descriptor;
}

bool claimInstallFolder(const wchar_t* installFolder) {
    releaseInstallFolder(false);
    WideText rootFolder = folderAtDriveRoot(installFolder);
    bool claimed;
    if (rootFolder.empty()) {
        // Not on a drive (a network path): an existing folder is checked,
        // a missing one is left to the extraction as before.
        bool exists = GetFileAttributesW(installFolder) != INVALID_FILE_ATTRIBUTES;
        if (exists) heldFolders[1].reset(openTrustedFolder(installFolder));
        claimed = !exists || heldFolders[1];
    } else {
        claimed = createMissingFolders(installFolder, rootFolder.size());
        if (claimed) {
            heldFolders[0].reset(openTrustedFolder(rootFolder));
            heldFolders[1].reset(openTrustedFolder(installFolder));
            claimed = heldFolders[0] && heldFolders[1];
        }
    }
    if (!claimed) releaseInstallFolder(true);
    return claimed;
}

void releaseInstallFolder(bool removeCreated) {
    for (OwnedHandle& folder : heldFolders) folder.reset();
    if (removeCreated)
        for (size_t i = createdFolders.count(); i > 0; --i) RemoveDirectoryW(createdFolders[i - 1]);
    createdFolders = List<WideText>();
}
