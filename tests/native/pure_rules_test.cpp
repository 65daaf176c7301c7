// The installer's and the uninstaller's pure rules under the sanitizers:
// every input cut at every length, degenerate paths, and bytes that are not
// what they claim. A read past the end of a text fails the run here even
// where the answer would look right.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/install_rules.h"
#include "app/registration.h"
#include "uninstall/removal_plan.h"

namespace {

std::vector<std::wstring> plan(const InstallList& list, const wchar_t* folder) {
    std::vector<std::wstring> paths;
    for (const RemovalAction& a : planRemoval(list, folder, L"C:\\users\\u\\Desktop"))
        paths.push_back(a.path.c_str());
    return paths;
}

InstallList listOf(const wchar_t* company, std::initializer_list<const wchar_t*> paths) {
    InstallList list;
    list.key = wideConcat({company, L"_P"});
    list.hive = WideText::of(L"HKCU");
    list.name = WideText::of(L"P");
    list.company = WideText::of(company);
    for (const wchar_t* p : paths) addInstallPath(&list, p);
    return list;
}

// An install folder directly in a drive root, or odder ones, never makes the
// plan look above the folder.
TEST(RemovalPlan, FoldersAtAndNearTheRoot) {
    for (const wchar_t* folder : {L"C:\\Tools", L"C:", L"C:\\", L"\\", L"", L"\\\\", L"\\\\s", L"\\\\s\\",
                                  L"\\\\s\\share", L"a\\", L"\\a", L"E:\\a\\", L"Tools"}) {
        for (const wchar_t* company : {L"Tools", L"C:", L"", L"s", L"share", L"a"}) {
            std::vector<std::wstring> paths = plan(listOf(company, {L"P.exe", L"sub\\"}), folder);
            ASSERT_FALSE(paths.empty());
            EXPECT_EQ(paths[paths.size() - 1], folder) << "no company folder for " << paths.size();
        }
    }
    EXPECT_STREQ(ownCompanyFolder(L"C:\\Co\\P", L"Co").c_str(), L"C:\\Co");
}

// The list file's bytes cut at every length, and bytes that are not UTF-8.
TEST(InstallList, EveryCutOfAListIsReadOrRefusedSafely) {
    InstallList list = listOf(L"S\u00f8ren", {L"P.exe", L"a\\", L"a\\b.txt"});
    addShortcut(&list, L"desktop", L"C:\\d\\P.lnk");
    const Text text = formatInstallList(list);
    const std::string bytes(text.c_str(), text.size());
    for (size_t n = 0; n <= bytes.size(); ++n) {
        InstallList read;
        bool ok = parseInstallList(bytes.data(), n, &read);
        if (!ok) EXPECT_EQ(read.paths.count(), 0u) << n;
    }
    InstallList whole;
    ASSERT_TRUE(parseInstallList(bytes.data(), bytes.size(), &whole));
    EXPECT_EQ(whole.paths.count(), 3u);
    ASSERT_EQ(whole.shortcuts.count(), 1u);
    // GBK lists of an earlier version, and broken ones.
    const std::string earlier = "*key=A_B\r\n*name=B\r\n*company=A\r\n\xd6\xd0.exe\r\n";
    for (size_t n = 0; n <= earlier.size(); ++n) {
        InstallList read;
        parseInstallList(earlier.data(), n, &read);
    }
    for (const std::string& junk : {std::string("\xEF\xBB\xBF*list=2\r\n*key=\xff"), std::string("\xEF\xBB"),
                                    std::string("\r\n\r\n\r\n"), std::string("*shortcut=|\r\n"),
                                    std::string("\xEF\xBB\xBF*list=2\r\n*key=\r\n*hive=\r\n*name=\r\n*company=\r\n*shortcut=no bar\r\n*shortcut=|\r\n")}) {
        InstallList read;
        parseInstallList(junk.data(), junk.size(), &read);
    }
}

TEST(Utf8, EveryCutOfEverySequence) {
    const std::string text = "a\xc3\xb8\xe4\xb8\xad\xf0\x9f\x98\x80z";
    for (size_t n = 0; n <= text.size(); ++n) {
        WideText wide;
        bool ok = wideFromUtf8(text.data(), n, &wide);
        EXPECT_EQ(ok, n == 0 || n == 1 || n == 3 || n == 6 || n == 10 || n == 11) << n;
        if (ok) EXPECT_EQ(utf8FromWide(wide, wide.size()).size(), n);
    }
    for (const std::string& bad : {std::string("\xc0\x80"), std::string("\xed\xa0\x80"), std::string("\xf4\x90\x80\x80"),
                                   std::string("\x80"), std::string("\xff")}) {
        WideText wide;
        EXPECT_FALSE(wideFromUtf8(bad.data(), bad.size(), &wide));
    }
    const wchar_t lone[] = {L'a', static_cast<wchar_t>(0xD800), 0};
    EXPECT_EQ(std::string(utf8FromWide(lone).c_str()), "a\xef\xbf\xbd");
}

TEST(Identity, EveryCutOfARecord) {
    const std::string record = "1.2.3.4\nPub\xc3\xb8\nCo\nProduct\n";
    for (size_t n = 0; n <= record.size(); ++n) {
        ProductIdentity id = parseIdentity(reinterpret_cast<const uint8_t*>(record.data()), n, "Brand\\", "Name");
        EXPECT_FALSE(id.product.empty());
        EXPECT_FALSE(id.company.empty());
        EXPECT_FALSE(id.version.empty());
    }
}

TEST(CommandLine, EveryCutOfAWholeLine) {
    const std::wstring line = L"\"C:\\a b\\setup.exe\" \"/LOG=C:\\x y.log\" /DIR=\"C:\\S\u00f8ren\" -s /D=C:\\Tools ";
    for (size_t n = 0; n <= line.size(); ++n) {
        std::wstring cut = line.substr(0, n);
        CommandLine parsed;
        parseArguments(argumentsOf(cut.c_str()), kInstallerSwitches, &parsed);
        if (!parsed.folder.empty()) {
            wchar_t out[kFolderCapacity];
            normaliseInstallFolder(parsed.folder, out, kFolderCapacity);
        }
    }
}

TEST(InstallRules, DegeneratePaths) {
    for (const wchar_t* path : {L"", L"C", L"C:", L"C:\\", L"C:\\\\", L"C:\\a", L"\\\\", L"?"}) {
        folderAtDriveRoot(path);
        trimBlanks(path);
        withBackslash(path);
        folderBrowserAnswer(path, true, path);
        folderBrowserAnswer(path, false, nullptr);
    }
    EXPECT_STREQ(folderAtDriveRoot(L"C:\\Tools").c_str(), L"C:\\Tools");
}

}  // namespace
