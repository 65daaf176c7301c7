// Who an installation is for, end to end: the Start-menu shortcut of a
// per-user installation and /NOSTARTMENU; /ALLUSERS (the entry under HKLM's
// 32-bit view, read back with reg.exe, the shortcuts of all users) and its
// removal; the other scope's installation refused; and, started with a token
// whose Administrators group is not in force (as a user who is no
// administrator runs it), 740 for /S and the window's restart for elevation.
#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <string>

#include "tests/e2e/installer_session.h"
#include "tests/support/test_files.h"

namespace {

const TestProduct& kProduct = testProduct();

std::wstring uninstaller() { return kProduct.installFolder + L"\\uninstall.exe"; }

// Runs a program with `arguments` to its end; its exit code, or ~0 when it
// did not end in time. `restricted`: with this process's token, the
// Administrators group disabled and the privileges dropped.
DWORD runToEnd(const std::wstring& program, const std::wstring& arguments, bool restricted = false) {
    std::wstring line = L"\"" + program + L"\" " + arguments;
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    BOOL started = FALSE;
    if (restricted) {
        HANDLE mine = nullptr, token = nullptr;
        BYTE administrators[SECURITY_MAX_SID_SIZE];
        DWORD size = sizeof administrators;
        CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, administrators, &size);
        SID_AND_ATTRIBUTES disabled = {administrators, 0};
        if (OpenProcessToken(GetCurrentProcess(), TOKEN_ALL_ACCESS, &mine) &&
            CreateRestrictedToken(mine, DISABLE_MAX_PRIVILEGE, 1, &disabled, 0, nullptr, 0, nullptr, &token))
            started = CreateProcessAsUserW(token, nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                           &startup, &process);
        if (token) CloseHandle(token);
        if (mine) CloseHandle(mine);
    } else {
        started = CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process);
    }
    if (!started) return ~0u;
    DWORD code = ~0u;
    if (WaitForSingleObject(process.hProcess, 300000) == WAIT_OBJECT_0) GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code;
}

// What `reg query` shows of the product's entry in a hive ("HKCU", or "HKLM"
// in its 32-bit view); empty when there is none.
std::wstring queryEntry(const wchar_t* hive) {
    DWORD code = 1;
    std::wstring shown = runAndRead(L"reg.exe query \"" + std::wstring(hive) + L"\\" + kProduct.entryKey + L"\"" +
                                        (std::wstring(hive) == L"HKLM" ? L" /reg:32" : L""),
                                    &code);
    return code == 0 ? shown : L"";
}

class Scope : public testing::Test {
protected:
    void SetUp() override {
        CoInitialize(nullptr);
        removeInstallation();
    }
    void TearDown() override {
        removeInstallation();
        CoUninitialize();
    }
    TestFolder scratch;
};

TEST_F(Scope, PerUserInstallationPutsItsShortcutInTheStartMenu) {
    ASSERT_EQ(runToEnd(installerPath(), L"/S"), 0u);
    ShortcutFields start = readShortcut(startMenuShortcut());
    EXPECT_EQ(start.target, kProduct.installFolder + L"\\" + kProduct.name + L".exe");
    EXPECT_EQ(start.workingFolder, kProduct.installFolder);
    EXPECT_TRUE(exists(desktopShortcut()));
    EXPECT_FALSE(exists(startMenuShortcut(true)));
    EXPECT_NE(queryEntry(L"HKCU"), L"");
    EXPECT_EQ(queryEntry(L"HKLM"), L"");
}

TEST_F(Scope, NoStartMenuLeavesItOut) {
    ASSERT_EQ(runToEnd(installerPath(), L"/S /NOSTARTMENU"), 0u);
    EXPECT_FALSE(exists(startMenuShortcut()));
    EXPECT_TRUE(exists(desktopShortcut()));
}

// The uninstaller removes the shortcuts its installation made and no other:
// another program's shortcut in the same menu, and one of the product's name
// in every user's menu, stay.
TEST_F(Scope, UninstallerRemovesTheStartMenuShortcutItMadeAndNoOther) {
    ASSERT_EQ(runToEnd(installerPath(), L"/S"), 0u);
    ASSERT_TRUE(exists(startMenuShortcut()));
    const std::wstring menu = startMenuShortcut().substr(0, startMenuShortcut().rfind(L'\\'));
    const std::wstring other = menu + L"\\Other tool.lnk";
    ASSERT_TRUE(writeFileBytes(other, "another program's shortcut"));
    ASSERT_TRUE(writeFileBytes(startMenuShortcut(true), "every user's, of another installation"));
    EXPECT_EQ(runToEnd(uninstaller(), L"/S"), 0u);
    EXPECT_FALSE(exists(startMenuShortcut()));
    EXPECT_FALSE(exists(desktopShortcut()));
    EXPECT_TRUE(exists(other));
    EXPECT_TRUE(exists(startMenuShortcut(true)));
    DeleteFileW(other.c_str());
}

TEST_F(Scope, AllUsersInstallationAndItsRemoval) {
    const std::string log = scratch.path("all-users.log");
    ASSERT_EQ(runToEnd(installerPath(), L"/S /ALLUSERS /LOG=" + wide(log)), 0u);
    const std::wstring entry = queryEntry(L"HKLM");
    EXPECT_NE(entry.find(L"InstallLocation    REG_SZ    " + kProduct.installFolder), std::wstring::npos) << utf8(entry);
    EXPECT_NE(entry.find(L"\\uninstall.exe\" /S"), std::wstring::npos) << utf8(entry);
    EXPECT_EQ(queryEntry(L"HKCU"), L"");
    for (const std::wstring& lnk : {desktopShortcut(true), startMenuShortcut(true)})
        EXPECT_EQ(readShortcut(lnk).target, kProduct.installFolder + L"\\" + kProduct.name + L".exe") << utf8(lnk);
    EXPECT_FALSE(exists(desktopShortcut()));
    EXPECT_FALSE(exists(startMenuShortcut()));
    const std::string list = readFileBytes(kProduct.installFolder + L"\\uninstall.lst");
    EXPECT_NE(list.find("\r\n*hive=HKLM\r\n"), std::string::npos);
    EXPECT_NE(readRunLog(wide(log)).find(L"安装范围：所有用户"), std::wstring::npos);

    EXPECT_EQ(runToEnd(uninstaller(), L"/S"), 0u);
    EXPECT_EQ(queryEntry(L"HKLM"), L"");
    EXPECT_FALSE(exists(desktopShortcut(true)));
    EXPECT_FALSE(exists(startMenuShortcut(true)));
    EXPECT_FALSE(exists(kProduct.companyFolder));
}

// A per-user and a per-machine installation of one product are kept apart:
// the second is refused and nothing of the first changes.
TEST_F(Scope, TheOtherScopesInstallationIsRefused) {
    ASSERT_EQ(runToEnd(installerPath(), L"/S"), 0u);
    const std::string log = scratch.path("other-scope.log");
    EXPECT_EQ(runToEnd(installerPath(), L"/S /ALLUSERS /LOG=" + wide(log)), 1603u);
    EXPECT_EQ(queryEntry(L"HKLM"), L"");
    EXPECT_NE(queryEntry(L"HKCU"), L"");
    EXPECT_FALSE(exists(startMenuShortcut(true)));
    EXPECT_NE(readRunLog(wide(log)).find(L"本产品已有另一范围的安装，请先卸载它：HKEY_CURRENT_USER"), std::wstring::npos)
        << utf8(readRunLog(wide(log)));
    EXPECT_EQ(runToEnd(installerPath(), L"/S"), 0u) << "a reinstallation in the same scope";
}

// Without an administrator's rights in force, /S /ALLUSERS changes nothing
// and ends with 740, and so does the quiet removal of an installation for
// every user.
TEST_F(Scope, AllUsersWithoutAnAdministratorEndsWith740) {
    const std::string log = scratch.path("not-admin.log");
    EXPECT_EQ(runToEnd(installerPath(), L"/S /ALLUSERS /LOG=" + wide(log), true), 740u);
    EXPECT_FALSE(exists(kProduct.companyFolder));
    EXPECT_EQ(queryEntry(L"HKLM"), L"");
    std::wstring text = readRunLog(wide(log));
    EXPECT_NE(text.find(L"为所有用户安装 (/ALLUSERS) 需要以管理员身份运行"), std::wstring::npos) << utf8(text);
    EXPECT_NE(text.find(L"退出代码：740"), std::wstring::npos);

    ASSERT_EQ(runToEnd(installerPath(), L"/S /ALLUSERS"), 0u);
    EXPECT_EQ(runToEnd(uninstaller(), L"/S", true), 740u);
    EXPECT_NE(queryEntry(L"HKLM"), L"");
    EXPECT_TRUE(exists(uninstaller()));
}

// The window with /ALLUSERS, without an administrator's rights: it starts
// itself again for elevation (the consent prompt) and ends with that copy's
// exit code. Under Wine the copy keeps the token it was started with, so it
// is no administrator either; it does not restart again but ends with 740,
// and the log is the copy's alone.
TEST_F(Scope, WindowRestartsItselfForElevationOnce) {
    const std::string log = scratch.path("restart.log");
    EXPECT_EQ(runToEnd(installerPath(), L"/ALLUSERS /LOG=" + wide(log), true), 740u);
    std::wstring text = readRunLog(wide(log));
    size_t first = text.find(L"命令行：");
    ASSERT_NE(first, std::wstring::npos) << utf8(text);
    EXPECT_EQ(text.find(L"命令行：", first + 1), std::wstring::npos) << "one process logs";
    EXPECT_NE(text.find(L"为取得管理员权限而重新启动的副本"), std::wstring::npos) << utf8(text);
    EXPECT_NE(text.find(L"需要以管理员身份运行"), std::wstring::npos);
    EXPECT_NE(text.find(L"退出代码：740"), std::wstring::npos);
    EXPECT_FALSE(exists(kProduct.companyFolder));
}

}  // namespace
