// A product running from its install folder, end to end. The product is
// installed with /S; then a test product that stays running
// (stays_running.cpp) takes the place of its program and is started from
// the install folder, as a user leaves the product open. The installer runs
// over it again, or the uninstaller runs, with the window, with /S, with /S
// /CLOSEAPPLICATIONS, and over a product that refuses to close; the test
// looks at the boxes, the exit codes, the logs and the files.
#include <gtest/gtest.h>

#include <windows.h>

#include <map>
#include <string>

#include "tests/e2e/installer_session.h"
#include "tests/support/test_files.h"

namespace {

const wchar_t kInstallerBoxTitle[] = L"温馨提示：";
const wchar_t kUninstallerBoxTitle[] = L"卸载提示：";
// The box's text around the programs it names.
const wchar_t kRunningBefore[] = L"以下程序正在运行，请先关闭：\r\n";
const wchar_t kRunningInstall[] = L"\r\n\r\n关闭后点<重试>继续安装，点<取消>退出安装。";
const wchar_t kRunningUninstall[] = L"\r\n\r\n关闭后点<重试>继续卸载，点<取消>放弃卸载。";
// The test product's exit code when its window was closed (stays_running.cpp).
constexpr DWORD kClosedByItsWindow = 2;
const wchar_t kCompletion[] = L"安装完成！\r\n点<是>将启动软件\r\n点<否>不启动,可以在桌面启动软件";

const std::wstring& installFolder() { return testProduct().installFolder; }
std::wstring programPath() { return installFolder() + L"\\" + testProduct().name + L".exe"; }
std::wstring uninstallerPath() { return installFolder() + L"\\uninstall.exe"; }

// Every file and folder below `root`, a file with its bytes.
using Contents = std::map<std::wstring, std::string>;
Contents contentsOf(const std::wstring& root) {
    Contents contents;
    for (const auto& entry : listTree(root))
        contents[entry.first] = entry.second < 0 ? "(folder)" : readFileBytes(root + L"\\" + entry.first);
    return contents;
}

bool entryExists() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, testProduct().entryKey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

// Runs `exe` with `arguments` to its end, as a deployment tool does, and
// answers its exit code; no box may show meanwhile.
DWORD runQuietly(const std::wstring& exe, const std::wstring& arguments) {
    DrivenProcess p;
    if (!p.start(L"\"" + exe + L"\" " + arguments)) return 0xFFFFFFFF;
    bool boxSeen = false;
    waitUntil(
        [&] {
            boxSeen = boxSeen || !windowsOfClass(p, L"#32770").empty();
            return !p.running();
        },
        300000);
    EXPECT_FALSE(boxSeen) << utf8(arguments);
    DWORD code = 0xFFFFFFFF;
    EXPECT_TRUE(p.waitExit(5000, &code));
    return code;
}

class RunningProduct : public testing::Test {
protected:
    void SetUp() override { removeInstallation(); }
    void TearDown() override {
        // The test may end the product it started (it is no installer).
        if (product_.running()) TerminateProcess(product_.handle(), 0);
        DWORD code = 0;
        product_.waitExit(20000, &code);
        removeInstallation();
    }

    // Installs with /S, changes one file of the product as a user's work
    // would (a new installation writes it again), puts the test product in
    // place of the program and starts it from the install folder: `refuse`,
    // one that refuses to close. Then notes what the installation holds.
    void installAndStart(bool refuse = false) {
        ASSERT_EQ(runQuietly(installerPath(), L"/S"), 0u);
        for (const auto& entry : listTree(environment(L"PRODUCT")))
            if (entry.second > 0 && installFolder() + L"\\" + entry.first != programPath()) {
                changedFile_ = installFolder() + L"\\" + entry.first;
                break;
            }
        ASSERT_FALSE(changedFile_.empty());
        ASSERT_TRUE(writeFileBytes(changedFile_, "the user's own settings"));
        ASSERT_TRUE(CopyFileW((programFolder() + L"stays_running.exe").c_str(), programPath().c_str(), FALSE));
        ASSERT_TRUE(product_.start(L"\"" + programPath() + L"\"" + (refuse ? L" refuse" : L""), installFolder().c_str()));
        productWindow_ = product_.waitWindow(nullptr, L"running product", 60000);
        ASSERT_NE(productWindow_, nullptr);
        installed_ = contentsOf(installFolder());
        ASSERT_TRUE(entryExists());
        ASSERT_TRUE(exists(desktopShortcut()));
    }

    // Closes the product as its user does, and waits for its end.
    void closeProduct() {
        PostMessageW(productWindow_, WM_CLOSE, 0, 0);
        DWORD code = 1;
        ASSERT_TRUE(product_.waitExit(20000, &code));
    }

    // The installation as it was when the product was started, the product
    // still running: nothing was changed, nothing lost.
    void expectUnchanged() {
        EXPECT_TRUE(product_.running());
        EXPECT_TRUE(contentsOf(installFolder()) == installed_) << "the installation changed";
        EXPECT_EQ(readFileBytes(changedFile_), "the user's own settings");
        EXPECT_TRUE(entryExists());
        EXPECT_TRUE(exists(desktopShortcut()));
        EXPECT_FALSE(exists(temporaryFolder() + L"tool.zip"));
    }

    // The product installed anew over what ran: every file as packed.
    void expectInstalledAnew() {
        const std::wstring packed = environment(L"PRODUCT");
        Contents expected = contentsOf(packed), installed = contentsOf(installFolder());
        installed.erase(L"uninstall.exe");
        installed.erase(L"uninstall.lst");
        EXPECT_TRUE(installed == expected) << "the installation is not the packed product";
        EXPECT_TRUE(entryExists());
        EXPECT_FALSE(exists(temporaryFolder() + L"tool.zip"));
    }

    void expectRemoved() {
        EXPECT_FALSE(exists(installFolder()));
        EXPECT_FALSE(entryExists());
        EXPECT_FALSE(exists(desktopShortcut()));
    }

    std::wstring runningBox(const wchar_t* after) const { return kRunningBefore + programPath() + after; }

    DrivenProcess product_;
    HWND productWindow_ = nullptr;
    std::wstring changedFile_;
    Contents installed_;
    TestFolder scratch_;  // the logs
};

// The window's start as a user makes it: the start button, OK in the
// warning; answers the box that follows.
MessageBoxSeen startInWindow(InstallerSession& s) {
    s.click(kStartButton);
    MessageBoxSeen warning = waitMessageBox(s.process());
    if (!warning.box || !clickMessageBoxButton(warning.box, IDOK)) return {};
    return waitMessageBox(s.process(), 120000);
}

// The window names the running program. Cancel ends the installer as its
// close mark does, with 0 and nothing changed; Retry while the program runs
// asks again; Retry after it ended installs.
TEST_F(RunningProduct, WindowNamesTheProgramCancelOrRetryAfterItEnds) {
    ASSERT_NO_FATAL_FAILURE(installAndStart());
    const std::wstring logPath = wide(scratch_.path("window.log"));
    {
        InstallerSession s({}, L"/LOG=\"" + logPath + L"\"");
        ASSERT_TRUE(s.ok());
        MessageBoxSeen box = startInWindow(s);
        ASSERT_NE(box.box, nullptr);
        EXPECT_EQ(box.title, kInstallerBoxTitle);
        EXPECT_EQ(box.text, runningBox(kRunningInstall));
        s.screenshot(L"running-product-box", true);
        ASSERT_TRUE(clickMessageBoxButton(box.box, IDCANCEL));
        DWORD code = 1;
        ASSERT_TRUE(s.waitExit(60000, &code));
        EXPECT_EQ(code, 0u);
        EXPECT_NO_FATAL_FAILURE(expectUnchanged());
        const std::wstring log = readRunLog(logPath);
        EXPECT_TRUE(logHas(log, L"程序正在运行：" + programPath() + L"\r\n"));
        EXPECT_TRUE(logHas(log, L"用户关闭了安装程序"));
        EXPECT_TRUE(logHas(log, L"退出代码：0"));
    }
    InstallerSession s;
    ASSERT_TRUE(s.ok());
    MessageBoxSeen box = startInWindow(s);
    ASSERT_NE(box.box, nullptr);
    ASSERT_TRUE(clickMessageBoxButton(box.box, IDRETRY));
    MessageBoxSeen again = waitMessageBox(s.process());
    ASSERT_NE(again.box, nullptr);
    EXPECT_EQ(again.text, runningBox(kRunningInstall));
    ASSERT_NO_FATAL_FAILURE(closeProduct());
    ASSERT_TRUE(clickMessageBoxButton(again.box, IDRETRY));
    MessageBoxSeen completion = waitMessageBox(s.process(), 180000);
    ASSERT_NE(completion.box, nullptr);
    EXPECT_EQ(completion.text, kCompletion);
    ASSERT_TRUE(clickMessageBoxButton(completion.box, IDNO));
    DWORD code = 1;
    ASSERT_TRUE(s.waitExit(60000, &code));
    EXPECT_EQ(code, 0u);
    EXPECT_NO_FATAL_FAILURE(expectInstalledAnew());
}

// /S and /SILENT ask nothing: 32, the program named in the log, nothing
// changed, and the product left running.
TEST_F(RunningProduct, QuietRunEndsWith32AndNamesTheProgram) {
    ASSERT_NO_FATAL_FAILURE(installAndStart());
    for (const wchar_t* mode : {L"/S", L"/SILENT"}) {
        const std::wstring logPath = wide(scratch_.path("quiet.log"));
        EXPECT_EQ(runQuietly(installerPath(), std::wstring(mode) + L" /LOG=\"" + logPath + L"\""), 32u) << utf8(mode);
        EXPECT_NO_FATAL_FAILURE(expectUnchanged());
        const std::wstring log = readRunLog(logPath);
        EXPECT_TRUE(logHas(log, L"程序正在运行：" + programPath() + L"\r\n"));
        EXPECT_FALSE(logHas(log, L"写入文件："));
        EXPECT_TRUE(logHas(log, L"退出代码：32\r\n"));
    }
}

// /S /CLOSEAPPLICATIONS: the product is asked to close, closes, and the
// installation goes on.
TEST_F(RunningProduct, QuietRunAsksTheProgramToCloseAndInstalls) {
    ASSERT_NO_FATAL_FAILURE(installAndStart());
    const std::wstring logPath = wide(scratch_.path("close.log"));
    EXPECT_EQ(runQuietly(installerPath(), L"/S /CLOSEAPPLICATIONS /LOG=\"" + logPath + L"\""), 0u);
    DWORD code = 1;
    EXPECT_TRUE(product_.waitExit(0, &code)) << "the product still runs";
    EXPECT_EQ(code, kClosedByItsWindow) << "the product did not end by itself";
    EXPECT_NO_FATAL_FAILURE(expectInstalledAnew());
    const std::wstring log = readRunLog(logPath);
    EXPECT_TRUE(logHas(log, L"请求程序关闭 (/CLOSEAPPLICATIONS)：" + programPath() + L"\r\n"));
    EXPECT_TRUE(logHas(log, L"安装目录中已没有正在运行的程序"));
    EXPECT_TRUE(logHas(log, L"退出代码：0\r\n"));
}

// /CLOSEAPPLICATIONS with the window: the product is asked to close before
// any box, and the installation goes on to its completion.
TEST_F(RunningProduct, WindowAsksTheProgramToCloseWhenToldTo) {
    ASSERT_NO_FATAL_FAILURE(installAndStart());
    InstallerSession s({}, L"/CLOSEAPPLICATIONS");
    ASSERT_TRUE(s.ok());
    MessageBoxSeen completion = startInWindow(s);
    ASSERT_NE(completion.box, nullptr);
    EXPECT_EQ(completion.text, kCompletion);
    DWORD code = 1;
    EXPECT_TRUE(product_.waitExit(0, &code)) << "the product still runs";
    EXPECT_EQ(code, kClosedByItsWindow) << "the product did not end by itself";
    ASSERT_TRUE(clickMessageBoxButton(completion.box, IDNO));
    ASSERT_TRUE(s.waitExit(60000, &code));
    EXPECT_EQ(code, 0u);
    EXPECT_NO_FATAL_FAILURE(expectInstalledAnew());
}

// A product that refuses to close is waited for (30 s), then the run ends
// with 32 and the product runs on: nothing is killed, nothing lost. The one
// test that waits the whole time.
TEST_F(RunningProduct, ProgramThatRefusesToCloseEndsWith32AfterTheWait) {
    ASSERT_NO_FATAL_FAILURE(installAndStart(true));
    const std::wstring logPath = wide(scratch_.path("refused.log"));
    const DWORD start = GetTickCount();
    EXPECT_EQ(runQuietly(installerPath(), L"/S /CLOSEAPPLICATIONS /LOG=\"" + logPath + L"\""), 32u);
    EXPECT_GE(GetTickCount() - start, 30000u) << "the installer did not wait";
    EXPECT_NO_FATAL_FAILURE(expectUnchanged());
    const std::wstring log = readRunLog(logPath);
    EXPECT_TRUE(logHas(log, L"请求程序关闭 (/CLOSEAPPLICATIONS)：" + programPath() + L"\r\n"));
    EXPECT_TRUE(logHas(log, L"程序正在运行：" + programPath() + L"\r\n"));
    EXPECT_TRUE(logHas(log, L"退出代码：32\r\n"));
}

// The uninstaller's box names the running program after the question:
// Cancel ends with 1602 and removes nothing; Retry after it ended removes
// everything.
TEST_F(RunningProduct, UninstallerBoxNamesTheProgramCancelOrRetryAfterItEnds) {
    ASSERT_NO_FATAL_FAILURE(installAndStart());
    for (int attempt = 0; attempt < 2; ++attempt) {
        const bool retry = attempt == 1;
        DrivenProcess p;
        ASSERT_TRUE(p.start(L"\"" + uninstallerPath() + L"\""));
        MessageBoxSeen question = waitMessageBox(p);
        ASSERT_NE(question.box, nullptr);
        ASSERT_TRUE(clickMessageBoxButton(question.box, IDYES));
        MessageBoxSeen box = waitMessageBox(p);
        ASSERT_NE(box.box, nullptr);
        EXPECT_EQ(box.title, kUninstallerBoxTitle);
        EXPECT_EQ(box.text, runningBox(kRunningUninstall));
        if (retry) {
            ASSERT_NO_FATAL_FAILURE(closeProduct());
        }
        ASSERT_TRUE(clickMessageBoxButton(box.box, retry ? IDRETRY : IDCANCEL));
        if (retry) {
            MessageBoxSeen done = waitMessageBox(p);
            ASSERT_NE(done.box, nullptr);
            EXPECT_EQ(done.text, testProduct().name + L" 已成功移除！");
            ASSERT_TRUE(clickMessageBoxButton(done.box, IDOK));
        }
        DWORD code = 0;
        ASSERT_TRUE(p.waitExit(60000, &code));
        if (retry) {
            EXPECT_EQ(code, 0u);
            EXPECT_NO_FATAL_FAILURE(expectRemoved());
        } else {
            EXPECT_EQ(code, 1602u);
            EXPECT_NO_FATAL_FAILURE(expectUnchanged());
        }
    }
}

TEST_F(RunningProduct, QuietUninstallEndsWith32AndNamesTheProgram) {
    ASSERT_NO_FATAL_FAILURE(installAndStart());
    const std::wstring logPath = wide(scratch_.path("quiet-uninstall.log"));
    EXPECT_EQ(runQuietly(uninstallerPath(), L"/S /LOG=\"" + logPath + L"\""), 32u);
    EXPECT_NO_FATAL_FAILURE(expectUnchanged());
    const std::wstring log = readRunLog(logPath);
    EXPECT_TRUE(logHas(log, L"程序正在运行：" + programPath() + L"\r\n"));
    EXPECT_FALSE(logHas(log, L"已删除："));
    EXPECT_TRUE(logHas(log, L"退出代码：32\r\n"));
}

TEST_F(RunningProduct, QuietUninstallAsksTheProgramToCloseAndRemoves) {
    ASSERT_NO_FATAL_FAILURE(installAndStart());
    const std::wstring logPath = wide(scratch_.path("close-uninstall.log"));
    EXPECT_EQ(runQuietly(uninstallerPath(), L"/S /CLOSEAPPLICATIONS /LOG=\"" + logPath + L"\""), 0u);
    DWORD code = 1;
    EXPECT_TRUE(product_.waitExit(0, &code)) << "the product still runs";
    EXPECT_EQ(code, kClosedByItsWindow) << "the product did not end by itself";
    EXPECT_NO_FATAL_FAILURE(expectRemoved());
    const std::wstring log = readRunLog(logPath);
    EXPECT_TRUE(logHas(log, L"请求程序关闭 (/CLOSEAPPLICATIONS)：" + programPath() + L"\r\n"));
    EXPECT_TRUE(logHas(log, L"已删除：" + programPath()));
    EXPECT_TRUE(logHas(log, L"退出代码：0\r\n"));
}

}  // namespace
