// The installation seen by someone who wants to change what it installs:
// another program swapping the temporary archive, DLLs planted beside the
// installer, the working folder of the started product and of the shortcut,
// the permissions of a company folder made at a drive root, and an install
// folder that is a link. The installer carries the report product
// (report_product.cpp), which writes down the folder it was started in.
//
// Environment (besides the session's): PRODUCT, the product folder packed
// into the installer; REPLACEMENT, another valid archive; SWAPPER, the
// swapping program; MARKER, the marker DLL of the installer's architecture.
#include <gtest/gtest.h>

#include <windows.h>
#include <aclapi.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "tests/e2e/installer_session.h"
#include "tests/support/test_files.h"

namespace {

const std::wstring kCompanyFolder = L"C:\\Zorvane软件";
const std::wstring kInstallFolder = kCompanyFolder + L"\\Zorvane工具11";
const std::wstring kProgram = L"Zorvane工具11";
const std::wstring kDownloads = L"C:\\downloads";
const wchar_t kExtractFailedText[] = L"解压失败！请检查安装目录与磁盘空间后重试。";

// The names planted beside the installer: those that Wine is told to load
// from a program's folder first ("name=n,b" in WINEDLLOVERRIDES, set for
// this test by its CMake run, since Wine takes the load order from the
// environment it starts with, not from CreateProcess's).
std::vector<std::wstring> plantedNames() {
    std::vector<std::wstring> names;
    std::wstring overrides = environment(L"WINEDLLOVERRIDES") + L";";
    for (size_t start = 0, end; (end = overrides.find(L';', start)) != std::wstring::npos;
         start = end + 1) {
        std::wstring entry = overrides.substr(start, end - start);
        size_t equals = entry.find(L'=');
        if (equals == std::wstring::npos || entry.substr(equals + 1) != L"n,b") continue;
        std::wstring list = entry.substr(0, equals) + L",";
        for (size_t from = 0, comma; (comma = list.find(L',', from)) != std::wstring::npos;
             from = comma + 1)
            names.push_back(list.substr(from, comma - from));
    }
    return names;
}

// Loaded before the program's first instruction, by Wine's own DLLs: Wine's
// user32 loads uxtheme.dll by name while it initialises, with the process's
// search path. Windows' user32 loads its theming DLL from the system folder
// only, so a file beside the program is never taken for it there.
const std::set<std::wstring> kLoadedBeforeTheProgram = {L"uxtheme.dll"};

std::wstring desktopFolder() {
    wchar_t buffer[MAX_PATH];
    SHGetFolderPathW(nullptr, CSIDL_DESKTOPDIRECTORY, nullptr, 0, buffer);
    return std::wstring(buffer) + L"\\";
}

std::wstring reportFile() { return temporaryFolder() + L"product-working-folder.txt"; }

void cleanMachine() {
    removeInstallation({kDownloads});
    DeleteFileW(reportFile().c_str());
}

// Every file of the product folder is installed with its bytes, and nothing
// else is there but what its removal needs: the uninstaller and the install
// list.
void expectGenuineProduct() {
    const std::wstring product = environment(L"PRODUCT");
    Tree expected = listTree(product), installed = listTree(kInstallFolder);
    for (const wchar_t* removal : {L"uninstall.exe", L"uninstall.lst"})
        EXPECT_EQ(installed.erase(removal), 1u) << "a file of the removal is missing";
    EXPECT_EQ(installed, expected);
    for (const auto& entry : expected) {
        if (entry.second < 0) continue;
        EXPECT_EQ(readFileBytes(kInstallFolder + L"\\" + entry.first),
                  readFileBytes(product + L"\\" + entry.first));
    }
}

// Clicks start, confirms the warning and waits for the next message box.
MessageBoxSeen installUntilBox(InstallerSession& s) {
    s.click(kStartButton);
    MessageBoxSeen warning = waitMessageBox(s.process());
    EXPECT_NE(warning.box, nullptr);
    if (!warning.box || !clickMessageBoxButton(warning.box, IDOK)) return {};
    return waitMessageBox(s.process(), 180000);
}

void answerAndExpectExitZero(InstallerSession& s, HWND box, int button) {
    ASSERT_TRUE(clickMessageBoxButton(box, button));
    DWORD code = 1;
    ASSERT_TRUE(s.waitExit(60000, &code));
    EXPECT_EQ(code, 0u);
}

class Security : public testing::Test {
protected:
    void SetUp() override {
        CoInitialize(nullptr);
        cleanMachine();
    }
    void TearDown() override {
        cleanMachine();
        CoUninitialize();
    }
};

// Another Windows process keeps trying to write, delete and rename
// "tool.zip" in the temporary folder and at the drive root, and puts its
// own archive there whenever it gets in: it never gets in while the
// installer holds the archive, and the genuine product is installed.
class SwappedArchive : public Security, public testing::WithParamInterface<bool> {};

TEST_P(SwappedArchive, NeverGetsInAndTheGenuineProductIsInstalled) {
    const bool driveRoot = GetParam();
    const std::wstring stop = temporaryFolder() + L"swapper-stop";
    DeleteFileW(stop.c_str());
    DrivenProcess swapper;
    // Folders without their last backslash, which would escape the quote.
    std::wstring temporary = temporaryFolder();
    temporary.pop_back();
    ASSERT_TRUE(swapper.start(L"\"" + environment(L"SWAPPER") + L"\" \"" + stop + L"\" \"" +
                              environment(L"REPLACEMENT") + L"\" \"" + temporary + L"\" C:"));
    std::vector<std::wstring> env;
    if (driveRoot) env = {L"TEMP=C:\\no-such-folder", L"TMP=C:\\no-such-folder"};
    InstallerSession s(env);
    ASSERT_TRUE(s.ok());
    MessageBoxSeen box = installUntilBox(s);
    ASSERT_NE(box.box, nullptr);
    EXPECT_EQ(box.title, L"温馨提示：");
    // Extraction has ended; the archive is still held until the answer.
    EXPECT_TRUE(exists(driveRoot ? L"C:\\tool.zip" : temporaryFolder() + L"tool.zip"));
    ASSERT_TRUE(writeFileBytes(stop, "stop"));
    DWORD got = 1;
    ASSERT_TRUE(swapper.waitExit(60000, &got));
    EXPECT_EQ(got, 0u) << "times the swapper got in (+1000: it never met the archive)";
    expectGenuineProduct();
    answerAndExpectExitZero(s, box.box, IDNO);
    EXPECT_FALSE(exists(L"C:\\tool.zip"));
    EXPECT_FALSE(exists(temporaryFolder() + L"tool.zip"));
    DeleteFileW(stop.c_str());
}

INSTANTIATE_TEST_SUITE_P(Where, SwappedArchive, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& i) {
                             return i.param ? "DriveRoot" : "TemporaryFolder";
                         });

// The installer started from a downloads folder that holds a marker DLL
// under every planted name, with Wine told to prefer such DLLs to its own: a
// whole installation (the folder browser, the shortcut, the message boxes,
// starting the product) loads none of them but the one Wine's own user32
// loads before the program runs. The started product reports the install
// folder as its working folder, the shortcut has it too, and the company
// folder made at the drive root has its own protected permissions.
TEST_F(Security, FromADownloadsFolderWithPlantedDlls) {
    ASSERT_TRUE(CreateDirectoryW(kDownloads.c_str(), nullptr));
    const std::wstring installer = kDownloads + L"\\setup.exe";
    ASSERT_TRUE(CopyFileW(installerPath().c_str(), installer.c_str(), FALSE));
    const std::vector<std::wstring> names = plantedNames();
    ASSERT_GE(names.size(), 20u) << "WINEDLLOVERRIDES names too few DLLs to plant";
    for (const std::wstring& name : names)
        ASSERT_TRUE(CopyFileW(environment(L"MARKER").c_str(),
                              (kDownloads + L"\\" + name + L".dll").c_str(), FALSE));
    // Started as a double click in the folder starts it: in that folder.
    wchar_t saved[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, saved);
    const std::wstring built = installerPath();
    SetCurrentDirectoryW(kDownloads.c_str());
    SetEnvironmentVariableW(L"INSTALLER", installer.c_str());
    InstallerSession s;
    SetCurrentDirectoryW(saved);
    SetEnvironmentVariableW(L"INSTALLER", built.c_str());
    ASSERT_TRUE(s.ok());

    // The folder browser once, cancelled.
    HWND dialog = pressInstallLine(s);
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(clickMessageBoxButton(dialog, IDCANCEL));
    MessageBoxSeen box = installUntilBox(s);
    ASSERT_NE(box.box, nullptr);
    EXPECT_EQ(box.title, L"温馨提示：");
    expectGenuineProduct();
    answerAndExpectExitZero(s, box.box, IDYES);

    EXPECT_TRUE(waitUntil([] { return exists(reportFile()); }, 30000));
    std::string reported = readFileBytes(reportFile());
    EXPECT_EQ(std::wstring(reinterpret_cast<const wchar_t*>(reported.data()),
                           reported.size() / sizeof(wchar_t)),
              kInstallFolder);
    EXPECT_EQ(readShortcut(desktopFolder() + kProgram + L".lnk").workingFolder, kInstallFolder);

    std::set<std::wstring> loaded;
    for (const auto& entry : listTree(kDownloads)) {
        const std::wstring& name = entry.first;
        if (name.size() > 7 && name.compare(name.size() - 7, 7, L".loaded") == 0)
            loaded.insert(name.substr(0, name.size() - 7));
    }
    for (const std::wstring& name : loaded) {
        std::printf("marker written: %s\n", utf8(name).c_str());
        EXPECT_TRUE(kLoadedBeforeTheProgram.count(name))
            << utf8(name) << " was loaded from the downloads folder";
    }

    // The company folder's permissions, read back. Wine keeps a folder's
    // permissions only as Unix permission bits: of the descriptor the
    // installer gives (tests/app/folder_security_test.cpp) it shows the
    // user's and SYSTEM's full control and no protection flag; what it never
    // shows is the entry for everyone that a folder inheriting C:\'s
    // permissions gets. So: the user has full control, and nobody outside
    // the four accounts has anything.
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ASSERT_EQ(GetNamedSecurityInfoW(kCompanyFolder.c_str(), SE_FILE_OBJECT,
                                    DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl, nullptr,
                                    &descriptor),
              static_cast<DWORD>(ERROR_SUCCESS));
    ASSERT_NE(dacl, nullptr);
    HANDLE token = nullptr;
    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
    char userBuffer[256];
    DWORD size = 0;
    ASSERT_TRUE(GetTokenInformation(token, TokenUser, userBuffer, sizeof userBuffer, &size));
    CloseHandle(token);
    PSID user = reinterpret_cast<TOKEN_USER*>(userBuffer)->User.Sid;
    bool userHasFullControl = false;
    for (WORD i = 0; i < dacl->AceCount; ++i) {
        ACCESS_ALLOWED_ACE* ace = nullptr;
        ASSERT_TRUE(GetAce(dacl, i, reinterpret_cast<void**>(&ace)));
        if (ace->Header.AceType != ACCESS_ALLOWED_ACE_TYPE) continue;
        PSID sid = &ace->SidStart;
        if (EqualSid(sid, user)) {
            userHasFullControl = ace->Mask == FILE_ALL_ACCESS;
            continue;
        }
        bool trusted = IsWellKnownSid(sid, WinLocalSystemSid) ||
                       IsWellKnownSid(sid, WinBuiltinAdministratorsSid);
        bool users = IsWellKnownSid(sid, WinBuiltinUsersSid);
        EXPECT_TRUE(trusted || users) << "entry " << i << " for another account";
        if (users) {
            EXPECT_EQ(ace->Mask, FILE_GENERIC_READ | FILE_GENERIC_EXECUTE);
        }
    }
    EXPECT_TRUE(userHasFullControl);
    LocalFree(descriptor);
}

// The install folder exists as a link to another folder (made by the
// test's wrapper, with_link.sh, as Wine has no junctions of its own): the
// installation fails as any unwritable folder does, and nothing is written
// through the link.
TEST(InstallFolderLink, IsRefusedAndNothingIsWrittenThroughIt) {
    const std::wstring target = L"C:\\link-target";
    auto isLink = [] {
        DWORD attributes = GetFileAttributesW(kInstallFolder.c_str());
        return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
    };
    ASSERT_TRUE(isLink());
    const Tree before = listTree(target);
    InstallerSession s;
    ASSERT_TRUE(s.ok());
    MessageBoxSeen box = installUntilBox(s);
    ASSERT_NE(box.box, nullptr);
    EXPECT_EQ(box.text, kExtractFailedText);
    EXPECT_EQ(s.text(kStatusLabel), L"解压失败！");
    EXPECT_EQ(listTree(target), before);
    EXPECT_TRUE(isLink());
    ASSERT_TRUE(clickMessageBoxButton(box.box, IDOK));
    s.click(kCloseLabel);
    DWORD code = 1;
    ASSERT_TRUE(s.waitExit(20000, &code));
    EXPECT_EQ(code, 0u);
}

}  // namespace
