// The install folder's permissions and claim, on the Windows side: the
// descriptor a folder created at a drive root gets, and the folders a claim
// creates and gives back. (Links and other owners are refused end to end,
// tests/e2e/security.)
#include <gtest/gtest.h>

#include <windows.h>
#include <aclapi.h>

#include <string>

#include "app/folder_security.h"

namespace {

PSID installingUser(char (&buffer)[256]) {
    HANDLE token = nullptr;
    DWORD size = 0;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return nullptr;
    BOOL ok = GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &size);
    CloseHandle(token);
    return ok ? reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid : nullptr;
}

TEST(ProtectedFolderDescriptor, GivesTheFourEntriesAndInheritsNothing) {
    char userBuffer[256];
    PSID user = installingUser(userBuffer);
    ASSERT_NE(user, nullptr);
    PSECURITY_DESCRIPTOR descriptor = newProtectedFolderDescriptor();
    ASSERT_NE(descriptor, nullptr);
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    ASSERT_TRUE(GetSecurityDescriptorControl(descriptor, &control, &revision));
    EXPECT_TRUE(control & SE_DACL_PROTECTED);
    BOOL present = FALSE, defaulted = FALSE;
    PACL dacl = nullptr;
    ASSERT_TRUE(GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted));
    ASSERT_TRUE(present);
    ASSERT_NE(dacl, nullptr);
    struct Entry {
        WELL_KNOWN_SID_TYPE account;  // WinNullSid: the installing user
        DWORD mask;
    } expected[] = {
        {WinNullSid, FILE_ALL_ACCESS},
        {WinLocalSystemSid, FILE_ALL_ACCESS},
        {WinBuiltinAdministratorsSid, FILE_ALL_ACCESS},
        {WinBuiltinUsersSid, FILE_GENERIC_READ | FILE_GENERIC_EXECUTE},
    };
    ASSERT_EQ(dacl->AceCount, 4);
    for (WORD i = 0; i < dacl->AceCount; ++i) {
        ACCESS_ALLOWED_ACE* ace = nullptr;
        ASSERT_TRUE(GetAce(dacl, i, reinterpret_cast<void**>(&ace)));
        EXPECT_EQ(ace->Header.AceType, ACCESS_ALLOWED_ACE_TYPE) << i;
        EXPECT_EQ(ace->Header.AceFlags, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE) << i;
        PSID sid = &ace->SidStart;
        const Entry& e = expected[i];
        EXPECT_TRUE(e.account == WinNullSid ? EqualSid(sid, user) : IsWellKnownSid(sid, e.account))
            << i;
        EXPECT_EQ(ace->Mask, e.mask) << i;
    }
    LocalFree(descriptor);
}

// A claim makes the missing folders of the path; a release after a failed
// run removes them again, and a folder that was there before stays. (That
// the held folders cannot be renamed meanwhile is Windows' sharing rule,
// which Wine does not apply to folders.)
TEST(InstallFolderClaim, CreatesHoldsAndGivesBack) {
    const std::wstring root = L"C:\\zv-claim-test", kept = root + L"\\kept";
    // A folder in any script: "Søren" has no GBK form.
    const std::wstring folder = kept + L"\\新建\\S\x00F8ren";
    RemoveDirectoryW(folder.c_str());
    RemoveDirectoryW((kept + L"\\新建").c_str());
    ASSERT_TRUE(CreateDirectoryW(root.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    ASSERT_TRUE(CreateDirectoryW(kept.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    ASSERT_TRUE(claimInstallFolder(folder.c_str()));
    EXPECT_NE(GetFileAttributesW(folder.c_str()), INVALID_FILE_ATTRIBUTES);
    releaseInstallFolder(true);
    EXPECT_EQ(GetFileAttributesW((kept + L"\\新建").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(GetFileAttributesW(kept.c_str()), INVALID_FILE_ATTRIBUTES);
    // Not on a drive: nothing to create, nothing refused.
    EXPECT_TRUE(claimInstallFolder(L"\\\\no-such-server\\share\\product"));
    releaseInstallFolder(false);
    RemoveDirectoryW(kept.c_str());
    RemoveDirectoryW(root.c_str());
}

}  // namespace
