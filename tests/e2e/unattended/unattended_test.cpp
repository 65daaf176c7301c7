// Unattended runs of the real installer, started as a deployment tool starts
// it: with switches, waited for, judged by the exit code its process ends
// with (read here, by a Windows program: a Unix shell would see only its low
// eight bits), by the files it leaves and by its log.
#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <commctrl.h>

#include <string>
#include <vector>

#include "tests/e2e/installer_session.h"
#include "tests/support/test_files.h"

namespace {

// The product under test (the demo product's by default, or a packed one's).
const std::wstring kCompanyFolder = testProduct().companyFolder;
const std::wstring kDefaultFolder = testProduct().installFolder;
// The product's installed-apps entry, below HKEY_CURRENT_USER.
const std::wstring kEntryKey = testProduct().entryKey;
const std::wstring kProgram = testProduct().name + L".exe";


// What a run showed and how it ended.
struct Outcome {
    bool ended = false;
    DWORD code = 0;
    bool windowSeen = false;
    MessageBoxSeen box;  // the first message box, if any
};

// Starts `exe` with `arguments` and watches it until it ends. A message box
// is answered with OK once seen, as the person at the screen would.
Outcome run(const std::wstring& arguments, const std::wstring& exe = installerPath(),
            DWORD timeoutMs = 300000) {
    Outcome o;
    DrivenProcess p;
    if (!p.start(L"\"" + exe + L"\" " + arguments)) return o;
    waitUntil(
        [&] {
            for (HWND h : topLevelWindows(p.id())) {
                o.windowSeen = true;
                if (className(h) != L"#32770" || o.box.box) continue;
                o.box.box = h;
                o.box.title = windowText(h);
                if (HWND t = GetDlgItem(h, 0xFFFF)) o.box.text = windowText(t);
                clickMessageBoxButton(h, IDOK);
            }
            return !p.running();
        },
        timeoutMs);
    o.ended = p.waitExit(5000, &o.code);
    return o;
}

// The product's files, and beside them what a successful installation
// leaves for its removal: the uninstaller and its list.
void expectProductInstalled(const std::wstring& folder) {
    const std::wstring reference = environment(L"PRODUCT");
    Tree expected = listTree(reference);
    ASSERT_GE(expected.size(), 7u);
    Tree installed = listTree(folder);
    for (const wchar_t* own : {L"uninstall.exe", L"uninstall.lst"}) {
        EXPECT_GT(installed[own], 0) << utf8(own);
        installed.erase(own);
    }
    EXPECT_EQ(installed, expected) << utf8(folder);
    for (const auto& entry : expected) {
        if (entry.second < 0) continue;
        EXPECT_TRUE(readFileBytes(folder + L"\\" + entry.first) ==
                    readFileBytes(reference + L"\\" + entry.first))
            << utf8(entry.first);
    }
}

// A text value of the product's installed-apps entry; empty when there is none.
std::wstring entryValue(const wchar_t* name) {
    wchar_t value[1024] = {};
    DWORD size = sizeof value;
    if (RegGetValueW(HKEY_CURRENT_USER, kEntryKey.c_str(), name, RRF_RT_REG_SZ, nullptr, value, &size) !=
        ERROR_SUCCESS)
        return L"";
    return value;
}

void expectNoTemporaryArchive() {
    EXPECT_FALSE(exists(temporaryFolder() + L"tool.zip"));
    EXPECT_FALSE(exists(L"C:\\tool.zip"));
}

class Unattended : public testing::Test {
protected:
    void SetUp() override { removeInstallation(); }
    void TearDown() override { removeInstallation(extraFolders); }
    std::vector<std::wstring> extraFolders;
    TestFolder scratch;  // logs and copies of the installer
};

TEST_F(Unattended, QuietRunInstallsIntoTheDefaultFolderWithoutAWindow) {
    Outcome o = run(L"/S");
    ASSERT_TRUE(o.ended);
    EXPECT_EQ(o.code, 0u);
    EXPECT_FALSE(o.windowSeen);
    expectProductInstalled(kDefaultFolder);
    // The installed-apps entry names the folder and the quiet removal.
    EXPECT_EQ(entryValue(L"InstallLocation"), kDefaultFolder);
    EXPECT_EQ(entryValue(L"QuietUninstallString"), L"\"" + kDefaultFolder + L"\\uninstall.exe\" /S");
    EXPECT_TRUE(exists(desktopShortcut()));
    expectNoTemporaryArchive();
}

// "/D=" comes last and takes the rest of the line: spaces and Chinese
// characters without quotes; "-verysilent" in another letter case.
TEST_F(Unattended, FolderLastWithSpacesAndChinese) {
    const std::wstring folder = L"C:\\测试 目录\\我的 工具 11";
    extraFolders.push_back(L"C:\\测试 目录");
    Outcome o = run(L"-verysilent /D=" + folder);
    ASSERT_TRUE(o.ended);
    EXPECT_EQ(o.code, 0u);
    EXPECT_FALSE(o.windowSeen);
    expectProductInstalled(folder);
    EXPECT_FALSE(exists(kDefaultFolder));
    EXPECT_TRUE(exists(desktopShortcut()));
}

// "/DIR=" quoted stands anywhere; no shortcut; a log of what was done.
TEST_F(Unattended, QuotedFolderNoShortcutAndLog) {
    const std::wstring folder = L"C:\\部署 测试\\工具";
    extraFolders.push_back(L"C:\\部署 测试");
    const std::string logPath = scratch.path("安装 日志.log");
    Outcome o = run(L"/DIR=\"" + folder + L"\" /NOSHORTCUT /LOG=\"" + wide(logPath) + L"\" /S");
    ASSERT_TRUE(o.ended);
    EXPECT_EQ(o.code, 0u);
    expectProductInstalled(folder);
    EXPECT_FALSE(exists(desktopShortcut()));
    expectNoTemporaryArchive();
    std::wstring log = readRunLog(wide(logPath));
    EXPECT_TRUE(logHas(log, L"/NOSHORTCUT"));
    EXPECT_TRUE(logHas(log, L"安装目录：" + folder + L"\r\n"));
    EXPECT_TRUE(logHas(log, L"写入文件：" + folder + L"\\" + kProgram + L"\r\n"));
    EXPECT_TRUE(logHas(log, L"不创建桌面快捷方式"));
    EXPECT_TRUE(logHas(log, L"已删除："));
    const std::wstring last = L"退出代码：0\r\n";
    EXPECT_TRUE(log.size() > last.size() && log.compare(log.size() - last.size(), last.size(), last) == 0)
        << utf8(log);
}

BOOL CALLBACK noteVisibleBar(HWND child, LPARAM seen) {
    if (IsWindowVisible(child) && className(child) == L"msctls_progress32")
        *reinterpret_cast<bool*>(seen) = true;
    return TRUE;
}

// /SILENT shows the window and its progress, asks nothing and ends by itself.
// The demo product installs in a fraction of a second: the windows are
// looked at every millisecond.
TEST_F(Unattended, ProgressWindowAsksNothingAndClosesItself) {
    const std::string logPath = scratch.path("silent.log");
    DrivenProcess p;
    ASSERT_TRUE(p.start(L"\"" + installerPath() + L"\" /SILENT /LOG=" + wide(logPath)));
    bool windowSeen = false, barSeen = false, boxSeen = false;
    const DWORD start = GetTickCount();
    while (p.running() && GetTickCount() - start < 300000) {
        for (HWND h : topLevelWindows(p.id())) {
            if (className(h) == L"#32770") boxSeen = true;
            if (windowText(h) != kInstallerTitle) continue;
            windowSeen = true;
            EnumChildWindows(h, noteVisibleBar, reinterpret_cast<LPARAM>(&barSeen));
        }
        Sleep(1);
    }
    DWORD code = 1;
    ASSERT_TRUE(p.waitExit(5000, &code));
    EXPECT_EQ(code, 0u);
    EXPECT_TRUE(windowSeen);
    EXPECT_TRUE(barSeen);
    EXPECT_FALSE(boxSeen);
    expectProductInstalled(kDefaultFolder);
    EXPECT_TRUE(exists(desktopShortcut()));
    expectNoTemporaryArchive();
    EXPECT_TRUE(logHas(readRunLog(wide(logPath)), L"退出代码：0"));
}

// winget's interactive installation: the window, with the Log and
// InstallLocation switches exactly as winget puts them after the program's
// name. The user installs as ever; the run is logged like an unattended one.
TEST_F(Unattended, WindowWithWingetsInteractiveSwitches) {
    const std::string logPath = scratch.path("WinGet-Zorvane 1.0.0.0 安装.log");
    const std::wstring folder = L"C:\\winget 目录\\工具";
    extraFolders.push_back(L"C:\\winget 目录");
    InstallerSession s({}, L"/LOG=\"" + wide(logPath) + L"\" /D=" + folder);
    ASSERT_TRUE(s.ok());
    EXPECT_EQ(s.text(kInstallLabel), folder);
    ASSERT_TRUE(installThroughWindow(s));
    expectProductInstalled(folder);
    EXPECT_TRUE(exists(desktopShortcut()));
    expectNoTemporaryArchive();
    std::wstring log = readRunLog(wide(logPath));
    EXPECT_TRUE(logHas(log, L"命令行："));
    EXPECT_TRUE(logHas(log, L"安装目录：" + folder + L"\r\n"));
    EXPECT_TRUE(logHas(log, L"写入文件：" + folder + L"\\" + kProgram + L"\r\n"));
    EXPECT_TRUE(logHas(log, L"桌面快捷方式：" + desktopShortcut()));
    EXPECT_TRUE(logHas(log, L"已登记卸载程序"));
    EXPECT_TRUE(logHas(log, L"退出代码：0\r\n"));
}

// A registration that fails in the window (a folder stands where the
// uninstaller goes) is logged as it is under /S, and the installation
// stands: the product and the shortcut are in place, no entry is written,
// and the installer ends with 0.
TEST_F(Unattended, WindowLogsARegistrationThatFails) {
    const std::string logPath = scratch.path("registration.log");
    ASSERT_TRUE(SHCreateDirectoryExW(nullptr, (kDefaultFolder + L"\\uninstall.exe").c_str(), nullptr) ==
                ERROR_SUCCESS);
    InstallerSession s({}, L"/LOG=\"" + wide(logPath) + L"\"");
    ASSERT_TRUE(installThroughWindow(s));
    EXPECT_TRUE(exists(kDefaultFolder + L"\\" + kProgram));
    EXPECT_TRUE(exists(desktopShortcut()));
    EXPECT_EQ(entryValue(L"InstallLocation"), L"");
    std::wstring log = readRunLog(wide(logPath));
    EXPECT_TRUE(logHas(log, L"无法登记卸载程序和“应用和功能”条目：" + kDefaultFolder + L"\r\n"));
    EXPECT_FALSE(logHas(log, L"已登记卸载程序"));
    EXPECT_TRUE(logHas(log, L"退出代码：0\r\n"));
}

// /NOSHORTCUT in the window: the installation goes as ever, without the
// desktop shortcut.
TEST_F(Unattended, WindowWithoutShortcut) {
    InstallerSession s({}, L"/NOSHORTCUT");
    ASSERT_TRUE(installThroughWindow(s));
    expectProductInstalled(kDefaultFolder);
    EXPECT_FALSE(exists(desktopShortcut()));
}

// The close mark while /SILENT unpacks: what this run made is taken away
// again, the temporary archive too, and the run ends with 1602. The
// installer carries thousands of files, so that the click comes while the
// bar runs.
TEST_F(Unattended, CloseMarkDuringSilentTakesTheRunBack) {
    const std::wstring slow = slowInstaller();
    ASSERT_FALSE(slow.empty());
    const std::string logPath = scratch.path("closed.log");
    const std::wstring usual = installerPath();
    SetEnvironmentVariableW(L"INSTALLER", slow.c_str());
    InstallerSession s({}, L"/SILENT /LOG=" + wide(logPath));
    SetEnvironmentVariableW(L"INSTALLER", usual.c_str());
    ASSERT_TRUE(s.ok());
    HWND bar = s.control(kProgressBar);
    ASSERT_TRUE(waitUntil([&] {
        return IsWindowVisible(bar) && SendMessageW(bar, PBM_GETPOS, 0, 0) > 0;
    }, 120000));
    ASSERT_TRUE(exists(kDefaultFolder + L"\\数据\\00000.dat"));
    s.click(kCloseLabel);
    DWORD code = 0;
    ASSERT_TRUE(s.waitExit(120000, &code));
    EXPECT_EQ(code, 1602u);
    EXPECT_FALSE(exists(kCompanyFolder));
    EXPECT_FALSE(exists(desktopShortcut()));
    expectNoTemporaryArchive();
    for (const auto& entry : listTree(temporaryFolder()))
        EXPECT_NE(entry.first.rfind(L"tool", 0), 0u) << utf8(entry.first);
    std::wstring log = readRunLog(wide(logPath));
    EXPECT_TRUE(logHas(log, L"已删除：" + kDefaultFolder + L"\\数据\\00000.dat"));
    EXPECT_TRUE(logHas(log, L"用户关闭了安装程序"));
    EXPECT_FALSE(logHas(log, L"压缩包已损坏"));
    EXPECT_TRUE(logHas(log, L"退出代码：1602\r\n"));
}

// The installer's product archive with one byte of its first file's data
// changed, in a copy of the installer. The archive is the one its own build
// made (beside the demo product), found in the program's file.
std::wstring damagedInstaller(const TestFolder& scratch) {
    std::string exe = readFileBytes(installerPath());
    std::string archive = readFileBytes(environment(L"PRODUCT") + L"\\..\\product.zip");
    if (archive.size() < 256) return L"";
    size_t at = exe.find(archive.substr(0, 256));
    if (at == std::string::npos) return L"";
    for (size_t h = 0; h + 30 < archive.size() && archive.compare(h, 4, "PK\x03\x04") == 0;) {
        auto le = [&](size_t o, int n) {
            uint32_t v = 0;
            for (int i = n - 1; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(archive[h + o + i]);
            return v;
        };
        uint32_t packed = le(18, 4), data = 30 + le(26, 2) + le(28, 2);
        if (packed >= 16) {
            exe[at + h + data + packed / 2] ^= 0x5A;
            std::wstring copy = scratch.wideRoot() + L"\\damaged.exe";
            return writeFileBytes(copy, exe) ? copy : L"";
        }
        h += data + packed;
    }
    return L"";
}

TEST_F(Unattended, DamagedArchiveFailsAndLeavesNothing) {
    std::wstring damaged = damagedInstaller(scratch);
    ASSERT_FALSE(damaged.empty());
    const std::string logPath = scratch.path("damaged.log");
    Outcome o = run(L"/S /LOG=" + wide(logPath), damaged);
    ASSERT_TRUE(o.ended);
    EXPECT_EQ(o.code, 1603u);
    EXPECT_FALSE(o.windowSeen);
    EXPECT_FALSE(exists(kCompanyFolder));
    EXPECT_FALSE(exists(desktopShortcut()));
    expectNoTemporaryArchive();
    std::wstring log = readRunLog(wide(logPath));
    EXPECT_TRUE(logHas(log, L"压缩包已损坏"));
    EXPECT_TRUE(logHas(log, L"已删除：" + kDefaultFolder));
    EXPECT_TRUE(logHas(log, L"退出代码：1603"));
}

// D: holds 64 KB: the product does not fit.
TEST_F(Unattended, FullDriveFailsAndLeavesNothing) {
    const std::string logPath = scratch.path("full.log");
    Outcome o = run(L"/S /LOG=" + wide(logPath) + L" /D=D:\\工具");
    ASSERT_TRUE(o.ended);
    EXPECT_EQ(o.code, 1603u);
    EXPECT_FALSE(exists(L"D:\\工具"));
    expectNoTemporaryArchive();
    std::wstring log = readRunLog(wide(logPath));
    EXPECT_TRUE(logHas(log, L"失败：D:\\工具\\"));
    EXPECT_TRUE(logHas(log, L"Windows error 112"));
    EXPECT_TRUE(logHas(log, L"退出代码：1603"));
}

// A product file held open by another process: it cannot be replaced.
TEST_F(Unattended, FileInUseFailsAndIsNamedInTheLog) {
    ASSERT_TRUE(CreateDirectoryW(kCompanyFolder.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW(kDefaultFolder.c_str(), nullptr));
    const std::wstring program = kDefaultFolder + L"\\" + kProgram;
    ASSERT_TRUE(writeFileBytes(program, "the running product"));
    HANDLE held = CreateFileW(program.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const std::string logPath = scratch.path("in-use.log");
    Outcome o = run(L"/S /LOG=" + wide(logPath));
    CloseHandle(held);
    ASSERT_TRUE(o.ended);
    EXPECT_EQ(o.code, 1603u);
    EXPECT_EQ(listTree(kDefaultFolder), (Tree{{kProgram, 19}}));
    EXPECT_EQ(readFileBytes(program), "the running product");
    std::wstring log = readRunLog(wide(logPath));
    EXPECT_TRUE(logHas(log, L"失败：" + program + L": Windows error 32"));
    EXPECT_TRUE(logHas(log, L"退出代码：1603"));
}

// One installation at a time: while the window runs, a quiet start ends
// with 1618 at once, and a second window brings the first to the front.
TEST_F(Unattended, AnotherInstallationIsRunning) {
    InstallerSession first;
    ASSERT_TRUE(first.ok());
    for (const wchar_t* arguments : {L"/S", L"/SILENT"}) {
        Outcome o = run(arguments, installerPath(), 60000);
        ASSERT_TRUE(o.ended) << utf8(arguments);
        EXPECT_EQ(o.code, 1618u) << utf8(arguments);
        EXPECT_FALSE(o.windowSeen) << utf8(arguments);
    }
    EXPECT_FALSE(exists(kCompanyFolder));

    // Another window is in front when the second start comes.
    HWND other = CreateWindowExW(0, L"STATIC", L"other", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100,
                                 nullptr, nullptr, nullptr, nullptr);
    SetForegroundWindow(other);
    Outcome second = run(L"", installerPath(), 60000);
    ASSERT_TRUE(second.ended);
    EXPECT_EQ(second.code, 0u);
    EXPECT_FALSE(second.windowSeen);
    EXPECT_TRUE(waitUntil([&] { return GetForegroundWindow() == first.window(); }, 10000));
    DestroyWindow(other);
    EXPECT_TRUE(first.process().running());
}

// "/D=" alone opens the window with that folder on its install line.
TEST_F(Unattended, FolderGivenToTheWindow) {
    const std::wstring folder = L"C:\\窗口 测试\\工具";
    InstallerSession s({}, L"/D=" + folder + L"\\");
    ASSERT_TRUE(s.ok());
    EXPECT_EQ(s.text(kInstallLabel), folder);
    EXPECT_TRUE(windowsOfClass(s.process(), L"#32770").empty());
}

TEST_F(Unattended, HelpListsTheSwitches) {
    for (const wchar_t* arguments : {L"/?", L"-HELP"}) {
        Outcome o = run(arguments, installerPath(), 60000);
        ASSERT_TRUE(o.ended);
        EXPECT_EQ(o.code, 0u);
        EXPECT_NE(o.box.text.find(L"/VERYSILENT"), std::wstring::npos) << utf8(o.box.text);
        EXPECT_NE(o.box.text.find(L"/NOSHORTCUT"), std::wstring::npos) << utf8(o.box.text);
        EXPECT_NE(o.box.text.find(L"1618"), std::wstring::npos) << utf8(o.box.text);
    }
}

// A bad command line ends with 87 and installs nothing; a box names what
// was refused, except with /S.
TEST_F(Unattended, BadCommandLinesEndWith87) {
    const std::wstring noFolder = L"C:\\no-such-folder-" + std::to_wstring(GetCurrentProcessId());
    struct Case {
        std::wstring arguments;
        const wchar_t* named;  // in the box; null: no box
    } cases[] = {
        {L"/X", L"/X"},
        {L"/S /X", nullptr},
        {L"/S /D=tools\\x", nullptr},
        {L"/S /D=Q:\\工具", nullptr},
        {L"/S /D=C:\\", nullptr},
        {L"/S /D=C:\\a\\..\\b", nullptr},
        {L"/S /LOG=" + noFolder + L"\\x.log", nullptr},
        {L"/DIR=\"C:\\a|b\"", L"C:\\a|b"},
        {L"/LOG=", L"/LOG="},
        {L"/SILENT /LOG=", L"/LOG="},
    };
    for (const Case& c : cases) {
        Outcome o = run(c.arguments, installerPath(), 60000);
        ASSERT_TRUE(o.ended) << utf8(c.arguments);
        EXPECT_EQ(o.code, 87u) << utf8(c.arguments);
        if (c.named) {
            EXPECT_NE(o.box.box, nullptr) << utf8(c.arguments);
            EXPECT_NE(o.box.text.find(c.named), std::wstring::npos) << utf8(o.box.text);
        } else {
            EXPECT_FALSE(o.windowSeen) << utf8(c.arguments);
        }
        EXPECT_FALSE(exists(kCompanyFolder)) << utf8(c.arguments);
    }
    EXPECT_FALSE(exists(desktopShortcut()));
}

// The default install folder made a link to C:\link-target beforehand
// (with_link.sh): a quiet run refuses it, writes nothing through it and
// names it in the log. Outside the fixture, whose clean-up would remove the
// link.
TEST(UnattendedInstallFolderLink, QuietRunIsRefusedWith1603) {
    const std::wstring target = L"C:\\link-target";
    auto isLink = [] {
        DWORD attributes = GetFileAttributesW(kDefaultFolder.c_str());
        return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
    };
    ASSERT_TRUE(isLink());
    const Tree before = listTree(target);
    TestFolder scratch;
    const std::string logPath = scratch.path("link.log");
    Outcome o = run(L"/S /LOG=" + wide(logPath));
    ASSERT_TRUE(o.ended);
    EXPECT_EQ(o.code, 1603u);
    EXPECT_FALSE(o.windowSeen);
    EXPECT_EQ(listTree(target), before);
    EXPECT_TRUE(isLink());
    EXPECT_FALSE(exists(desktopShortcut()));
    expectNoTemporaryArchive();
    std::wstring log = readRunLog(wide(logPath));
    EXPECT_TRUE(logHas(log, L"安装目录不可写入（是链接或联接、属于其他用户，或无法创建）：" +
                                kDefaultFolder + L"\r\n"));
    EXPECT_TRUE(logHas(log, L"退出代码：1603"));
}

}  // namespace
