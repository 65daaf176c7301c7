// Removal of an installed product, end to end: the real installer puts the
// product in place through its window, then the uninstaller it wrote is run
// as Windows' installed-apps list or a package manager runs it (through the
// box, or with /S and /LOG=), and the test looks at the disk, the registry
// (read back with reg.exe) and the exit code.
#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <map>
#include <string>
#include <vector>

#include "tests/e2e/installer_session.h"
#include "tests/support/test_files.h"

namespace {

const std::wstring kInstallFolder = environmentOr(L"INSTALL_FOLDER", L"C:\\Zorvane软件\\Zorvane工具11");
const std::wstring kProgram = environmentOr(L"PROGRAM", L"Zorvane工具11");
const std::wstring kCompanyFolder = kInstallFolder.substr(0, kInstallFolder.rfind(L'\\'));
const std::wstring kCompanyName = kCompanyFolder.substr(kCompanyFolder.rfind(L'\\') + 1);
const std::wstring kKey = kCompanyName + L"_" + kProgram;
const std::wstring kUninstallParent = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
const std::wstring kUninstaller = kInstallFolder + L"\\uninstall.exe";
const std::wstring kList = kInstallFolder + L"\\uninstall.lst";
const wchar_t kQuestionTitle[] = L"卸载提示：";

// The entry's values, read as Windows holds them: name -> "TYPE value"
// (REG_SZ text, REG_DWORD 0x...).
std::map<std::wstring, std::wstring> queryEntry(bool* found) {
    std::map<std::wstring, std::wstring> values;
    HKEY key = nullptr;
    *found = RegOpenKeyExW(HKEY_CURRENT_USER, (kUninstallParent + L"\\" + kKey).c_str(), 0, KEY_READ, &key) ==
             ERROR_SUCCESS;
    for (DWORD i = 0; *found; ++i) {
        wchar_t name[256];
        BYTE data[4096];
        DWORD nameLength = 256, size = sizeof data, type = 0;
        if (RegEnumValueW(key, i, name, &nameLength, nullptr, &type, data, &size) != ERROR_SUCCESS) break;
        if (type == REG_SZ) {
            values[name] = L"REG_SZ " + std::wstring(reinterpret_cast<const wchar_t*>(data));
        } else if (type == REG_DWORD) {
            wchar_t number[16];
            swprintf(number, 16, L"0x%x", *reinterpret_cast<const DWORD*>(data));
            values[name] = std::wstring(L"REG_DWORD ") + number;
        }
    }
    if (key) RegCloseKey(key);
    return values;
}

// The keys below Uninstall whose DisplayName is the product's.
int entriesOfProduct() {
    HKEY parent = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kUninstallParent.c_str(), 0, KEY_READ, &parent) != ERROR_SUCCESS) return 0;
    int count = 0;
    wchar_t name[256];
    for (DWORD i = 0;; ++i) {
        DWORD length = 256;
        if (RegEnumKeyExW(parent, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        wchar_t shown[256] = {};
        DWORD size = sizeof shown;
        if (RegGetValueW(parent, name, L"DisplayName", RRF_RT_REG_SZ, nullptr, shown, &size) == ERROR_SUCCESS &&
            kProgram == shown)
            ++count;
    }
    RegCloseKey(parent);
    return count;
}

// The uninstaller's own file, moved out of the install folder while it runs.
bool isMovedUninstaller(const std::wstring& name) { return name.rfind(L"zvu", 0) == 0; }


// Installs through the window as a user does: start, OK, and No in the
// completion box; the installer must end with 0.
void installThroughWindow(const std::wstring& installer = L"") {
    const std::wstring usual = environment(L"INSTALLER");
    if (!installer.empty()) SetEnvironmentVariableW(L"INSTALLER", installer.c_str());
    InstallerSession s;
    SetEnvironmentVariableW(L"INSTALLER", usual.c_str());
    ASSERT_TRUE(installThroughWindow(s));
}

// Installs with /S and `switches`; the installer must end with 0.
void installQuietly(const std::wstring& switches) {
    DrivenProcess p;
    ASSERT_TRUE(p.start(L"\"" + installerPath() + L"\" /S " + switches));
    DWORD code = 1;
    ASSERT_TRUE(p.waitExit(180000, &code));
    ASSERT_EQ(code, 0u);
}

// Starts the uninstaller (of the product's own folder, or `uninstaller`)
// with `switches`.
bool startUninstaller(DrivenProcess& p, const std::wstring& switches, const std::wstring& uninstaller = kUninstaller) {
    return p.start(L"\"" + uninstaller + L"\"" + (switches.empty() ? L"" : L" " + switches));
}

DWORD uninstallSilently(const std::wstring& log, const std::wstring& uninstaller = kUninstaller) {
    DrivenProcess p;
    if (!startUninstaller(p, L"/S \"/LOG=" + log + L"\"", uninstaller)) return 0xFFFFFFFF;
    // No box at all.
    EXPECT_FALSE(waitUntil([&] { return !windowsOfClass(p, L"#32770").empty(); }, 300) &&
                 p.running());
    DWORD code = 0xFFFFFFFF;
    EXPECT_TRUE(p.waitExit(120000, &code));
    return code;
}

// Every file and folder of the installation is gone: the folder (unless
// `keptFile`, the user's own, holds it), the list, the uninstaller, the
// shortcut and the entry.
void expectRemoved(const std::wstring& keptFile = L"") {
    EXPECT_FALSE(exists(kList));
    EXPECT_FALSE(exists(desktopShortcut()));
    bool found = true;
    queryEntry(&found);
    EXPECT_FALSE(found) << "the entry is still there";
    EXPECT_EQ(entriesOfProduct(), 0);
    if (keptFile.empty()) {
        EXPECT_FALSE(exists(kInstallFolder));
        EXPECT_FALSE(exists(kCompanyFolder)) << "the empty company folder stays";
    } else {
        EXPECT_EQ(listTree(kInstallFolder), (Tree{{keptFile, static_cast<int64_t>(readFileBytes(kInstallFolder + L"\\" + keptFile).size())}}));
    }
    // Nothing of the uninstaller is left in the temporary folder either,
    // once the process that deletes it there has run.
    EXPECT_TRUE(waitUntil(
        [] {
            for (const auto& entry : listTree(temporaryFolder()))
                if (isMovedUninstaller(entry.first)) return false;
            return true;
        },
        20000));
}

class UninstallRoad : public testing::Test {
protected:
    void SetUp() override { removeInstallation(); }
    void TearDown() override { removeInstallation(); }
};

TEST_F(UninstallRoad, EntryListAndUninstallerAfterInstalling) {
    ASSERT_NO_FATAL_FAILURE(installThroughWindow());
    EXPECT_TRUE(exists(kUninstaller));
    // The list (UTF-8) names the entry, the shortcut it made and what the
    // archive holds, with the folders above.
    std::string list = readFileBytes(kList);
    EXPECT_EQ(list.rfind("\xEF\xBB\xBF*list=2\r\n*key=" + utf8(kKey) + "\r\n*hive=HKCU\r\n", 0), 0u);
    EXPECT_NE(list.find("\r\n*shortcut=desktop|" + utf8(desktopShortcut()) + "\r\n"), std::string::npos) << list;
    for (const auto& entry : listTree(environment(L"PRODUCT"))) {
        std::wstring listed = entry.first + (entry.second < 0 ? L"\\" : L"");
        EXPECT_NE(list.find("\r\n" + utf8(listed) + "\r\n"), std::string::npos) << utf8(listed);
    }
    bool found = false;
    std::map<std::wstring, std::wstring> values = queryEntry(&found);
    ASSERT_TRUE(found);
    SYSTEMTIME today;
    GetLocalTime(&today);
    wchar_t date[16];
    swprintf(date, 16, L"%04u%02u%02u", today.wYear, today.wMonth, today.wDay);
    const std::map<std::wstring, std::wstring> expected = {
        {L"DisplayName", L"REG_SZ " + kProgram},
        {L"DisplayVersion", L"REG_SZ " + environmentOr(L"VERSION", L"1.0.0.0")},
        {L"Publisher", L"REG_SZ " + environmentOr(L"PUBLISHER", kCompanyName.c_str())},
        {L"InstallLocation", L"REG_SZ " + kInstallFolder},
        {L"DisplayIcon", L"REG_SZ " + kInstallFolder + L"\\" + kProgram + L".exe"},
        {L"UninstallString", L"REG_SZ \"" + kUninstaller + L"\""},
        {L"QuietUninstallString", L"REG_SZ \"" + kUninstaller + L"\" /S"},
        {L"InstallDate", L"REG_SZ " + std::wstring(date)},
        {L"NoModify", L"REG_DWORD 0x1"},
        {L"NoRepair", L"REG_DWORD 0x1"},
    };
    for (const auto& value : expected) EXPECT_EQ(values[value.first], value.second) << utf8(value.first);
    // EstimatedSize: the unpacked product and the uninstaller, in KB.
    uint64_t bytes = readFileBytes(kUninstaller).size();
    for (const auto& entry : listTree(environment(L"PRODUCT")))
        if (entry.second > 0) bytes += static_cast<uint64_t>(entry.second);
    wchar_t size[32];
    swprintf(size, 32, L"REG_DWORD 0x%x", static_cast<unsigned>((bytes + 1023) / 1024));
    EXPECT_EQ(values[L"EstimatedSize"], size);
    EXPECT_EQ(entriesOfProduct(), 1);
}

TEST_F(UninstallRoad, SilentKeepsTheUsersOwnFile) {
    ASSERT_NO_FATAL_FAILURE(installThroughWindow());
    ASSERT_TRUE(exists(desktopShortcut()));
    ASSERT_TRUE(writeFileBytes(kInstallFolder + L"\\我的笔记.txt", "the user's notes"));
    const std::wstring log = temporaryFolder() + L"卸载记录.log";
    EXPECT_EQ(uninstallSilently(log), 0u);
    EXPECT_NO_FATAL_FAILURE(expectRemoved(L"我的笔记.txt"));
    EXPECT_EQ(readFileBytes(kInstallFolder + L"\\我的笔记.txt"), "the user's notes");
    std::wstring text = readRunLog(log);
    EXPECT_NE(text.find(L"已保留：" + kInstallFolder), std::wstring::npos);
    EXPECT_NE(text.find(L"已删除：" + kInstallFolder + L"\\" + kProgram + L".exe"), std::wstring::npos);
    EXPECT_NE(text.find(L"退出代码：0"), std::wstring::npos);
    DeleteFileW(log.c_str());
}

TEST_F(UninstallRoad, BoxYesRemovesEverything) {
    ASSERT_NO_FATAL_FAILURE(installThroughWindow());
    DrivenProcess p;
    ASSERT_TRUE(startUninstaller(p, L""));
    MessageBoxSeen question = waitMessageBox(p);
    ASSERT_NE(question.box, nullptr);
    EXPECT_EQ(question.title, kQuestionTitle);
    EXPECT_EQ(question.text, L"确定要从电脑中移除 " + kProgram + L" 及其桌面快捷方式吗？");
    ASSERT_TRUE(clickMessageBoxButton(question.box, IDYES));
    MessageBoxSeen result = waitMessageBox(p);
    ASSERT_NE(result.box, nullptr);
    EXPECT_EQ(result.text, kProgram + L" 已成功移除！");
    // The process that was started ends only after removal is complete.
    EXPECT_FALSE(exists(kList));
    EXPECT_FALSE(exists(kUninstaller));
    ASSERT_TRUE(clickMessageBoxButton(result.box, IDOK));
    DWORD code = 1;
    ASSERT_TRUE(p.waitExit(60000, &code));
    EXPECT_EQ(code, 0u);
    EXPECT_NO_FATAL_FAILURE(expectRemoved());
}

TEST_F(UninstallRoad, BoxNoLeavesEverything) {
    ASSERT_NO_FATAL_FAILURE(installThroughWindow());
    const Tree before = listTree(kInstallFolder);
    DrivenProcess p;
    ASSERT_TRUE(startUninstaller(p, L""));
    MessageBoxSeen question = waitMessageBox(p);
    ASSERT_NE(question.box, nullptr);
    ASSERT_TRUE(clickMessageBoxButton(question.box, IDNO));
    DWORD code = 0;
    ASSERT_TRUE(p.waitExit(60000, &code));
    EXPECT_EQ(code, 1602u);
    EXPECT_EQ(listTree(kInstallFolder), before);
    EXPECT_TRUE(exists(desktopShortcut()));
    EXPECT_EQ(entriesOfProduct(), 1);
}

// A file that another process holds open (the product running): nothing is
// removed, the box names the file, and a retry after it is closed succeeds.
TEST_F(UninstallRoad, FileHeldOpenThenRetry) {
    ASSERT_NO_FATAL_FAILURE(installThroughWindow());
    const std::wstring held = kInstallFolder + L"\\配置\\默认设置.ini";
    const Tree before = listTree(kInstallFolder);
    HANDLE file = CreateFileW(held.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);

    DrivenProcess p;
    ASSERT_TRUE(startUninstaller(p, L""));
    MessageBoxSeen question = waitMessageBox(p);
    ASSERT_NE(question.box, nullptr);
    ASSERT_TRUE(clickMessageBoxButton(question.box, IDYES));
    MessageBoxSeen result = waitMessageBox(p);
    ASSERT_NE(result.box, nullptr);
    EXPECT_EQ(result.text, L"卸载未完成！以下文件正在使用，无法删除：\r\n" + held + L"\r\n请关闭 " + kProgram +
                               L" 后再卸载一次。");
    ASSERT_TRUE(clickMessageBoxButton(result.box, IDOK));
    DWORD code = 0;
    ASSERT_TRUE(p.waitExit(60000, &code));
    EXPECT_EQ(code, 1603u);
    EXPECT_EQ(listTree(kInstallFolder), before);
    EXPECT_TRUE(exists(desktopShortcut()));
    EXPECT_EQ(entriesOfProduct(), 1);

    const std::wstring log = temporaryFolder() + L"uninstall-held.log";
    EXPECT_EQ(uninstallSilently(log), 1603u);
    EXPECT_NE(readRunLog(log).find(held), std::wstring::npos);
    CloseHandle(file);
    EXPECT_EQ(uninstallSilently(log), 0u);
    EXPECT_NO_FATAL_FAILURE(expectRemoved());
    DeleteFileW(log.c_str());
}

// An install folder directly in a drive root has no company folder above
// it: the uninstaller removes the folder and stops there.
TEST_F(UninstallRoad, FolderAtADriveRoot) {
    const std::wstring folder = L"C:\\Tools " + std::to_wstring(GetCurrentProcessId());
    ASSERT_NO_FATAL_FAILURE(installQuietly(L"/D=" + folder));
    ASSERT_TRUE(exists(desktopShortcut()));
    const std::wstring log = temporaryFolder() + L"uninstall-root.log";
    EXPECT_EQ(uninstallSilently(log, folder + L"\\uninstall.exe"), 0u);
    EXPECT_FALSE(exists(folder));
    EXPECT_FALSE(exists(desktopShortcut()));
    EXPECT_EQ(entriesOfProduct(), 0);
    EXPECT_TRUE(exists(L"C:\\windows"));
    EXPECT_NE(readRunLog(log).find(L"退出代码：0"), std::wstring::npos);
    DeleteFileW(log.c_str());
    removeTree(folder);
}

// An install folder in any script: the product, the entry's
// InstallLocation and the log hold it as it is, and the uninstaller removes
// everything from it.
TEST_F(UninstallRoad, FolderInAnyScript) {
    const std::wstring root = L"C:\\S\u00f8ren ApS \U0001F600", folder = root + L"\\\u5de5\u5177";
    const std::wstring log = temporaryFolder() + L"any-script.log";
    ASSERT_NO_FATAL_FAILURE(installQuietly(L"/LOG=\"" + log + L"\" /D=" + folder));
    EXPECT_TRUE(exists(folder + L"\\" + kProgram + L".exe"));
    bool found = false;
    EXPECT_EQ(queryEntry(&found)[L"InstallLocation"], L"REG_SZ " + folder);
    EXPECT_NE(readRunLog(log).find(L"安装目录：" + folder + L"\r\n"), std::wstring::npos) << utf8(readRunLog(log));
    EXPECT_EQ(uninstallSilently(log, folder + L"\\uninstall.exe"), 0u);
    EXPECT_FALSE(exists(folder));
    EXPECT_FALSE(exists(desktopShortcut()));
    EXPECT_EQ(entriesOfProduct(), 0);
    DeleteFileW(log.c_str());
    removeTree(root);
}

// A user whose desktop lies below a name GBK cannot hold: the shortcut made
// there is removed with the rest, whatever the system's code page.
TEST_F(UninstallRoad, DesktopFolderGbkCannotHold) {
    const std::wstring profile = L"C:\\users\\S\u00f8ren \u0e01", desktop = profile + L"\\Desktop";
    CreateDirectoryW(profile.c_str(), nullptr);
    CreateDirectoryW(desktop.c_str(), nullptr);
    ShellFolderOverride userDesktop(L"Desktop", desktop);
    const std::wstring shortcut = desktop + L"\\" + kProgram + L".lnk";
    ASSERT_NO_FATAL_FAILURE(installQuietly(L""));
    ASSERT_TRUE(exists(shortcut));
    const std::wstring log = profile + L"\\卸载.log";
    EXPECT_EQ(uninstallSilently(log), 0u);
    EXPECT_FALSE(exists(shortcut));
    EXPECT_FALSE(exists(kInstallFolder));
    EXPECT_NE(readRunLog(log).find(L"已删除：" + shortcut), std::wstring::npos);
    removeTree(profile);
}

// An entry that cannot be removed (here: a key below it, which the removal
// of a key does not take along) ends the run with 1603 and a log line, and
// leaves the list and the uninstaller for another try, which then succeeds.
TEST_F(UninstallRoad, EntryThatCannotBeRemovedKeepsTheListForARetry) {
    ASSERT_NO_FATAL_FAILURE(installThroughWindow());
    const std::wstring key = kUninstallParent + L"\\" + kKey, below = key + L"\\held";
    HKEY held = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, below.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &held, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(held);
    const std::wstring log = temporaryFolder() + L"uninstall-entry.log";
    EXPECT_EQ(uninstallSilently(log), 1603u);
    std::wstring text = readRunLog(log);
    EXPECT_NE(text.find(L"无法删除：HKEY_CURRENT_USER\\" + key + L": Windows error"), std::wstring::npos) << utf8(text);
    EXPECT_NE(text.find(L"退出代码：1603"), std::wstring::npos);
    EXPECT_TRUE(exists(kList));
    EXPECT_TRUE(exists(kUninstaller));
    EXPECT_EQ(entriesOfProduct(), 1);
    RegDeleteKeyW(HKEY_CURRENT_USER, below.c_str());
    EXPECT_EQ(uninstallSilently(log), 0u);
    EXPECT_NO_FATAL_FAILURE(expectRemoved());
    DeleteFileW(log.c_str());
}

// Installing again, and then a later version (UPGRADE, when given, is an
// installer of the same product with another version and files), keeps one
// entry, and the list is the union of both.
TEST_F(UninstallRoad, ReinstallAndUpgradeKeepOneEntry) {
    ASSERT_NO_FATAL_FAILURE(installThroughWindow());
    const std::string firstList = readFileBytes(kList);
    ASSERT_NO_FATAL_FAILURE(installThroughWindow());
    EXPECT_EQ(entriesOfProduct(), 1);
    EXPECT_EQ(readFileBytes(kList), firstList);
    const std::wstring upgrade = environment(L"UPGRADE");
    if (!upgrade.empty()) {
        ASSERT_NO_FATAL_FAILURE(installThroughWindow(upgrade));
        EXPECT_EQ(entriesOfProduct(), 1);
        bool found = false;
        EXPECT_EQ(queryEntry(&found)[L"DisplayVersion"], L"REG_SZ " + environment(L"UPGRADE_VERSION"));
        const std::string list = readFileBytes(kList);
        EXPECT_EQ(list.substr(0, firstList.size()), firstList);
        EXPECT_GT(list.size(), firstList.size());
    }
    EXPECT_EQ(uninstallSilently(temporaryFolder() + L"uninstall-upgrade.log"), 0u);
    EXPECT_NO_FATAL_FAILURE(expectRemoved());
    DeleteFileW((temporaryFolder() + L"uninstall-upgrade.log").c_str());
}

}  // namespace
