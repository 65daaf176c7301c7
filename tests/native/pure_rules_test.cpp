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
#include "app/running_rules.h"
#include "uninstall/removal_plan.h"

namespace {

// Runs the removal plan against a fixed desktop folder and keeps only each action's path, in the
// order the plan gives them, so tests can compare them as plain wide strings.
std::vector<std::wstring> plan(const InstallList& list, const wchar_t* folder) {
    std::vector<std::wstring> paths;
    for (const RemovalAction& a : planRemoval(list, folder, L"C:\\users\\u\\Desktop"))
        paths.push_back(a.path.c_str());
    return paths;
}

// Builds a list whose key is the company joined to "_P", with fixed hive and name, and each given
// path added through addInstallPath in the order given.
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
    // Drive roots, bare separators, empty text, server-style prefixes and relative names; each
    // must still yield a plan whose end stays at the folder.
    for (const wchar_t* folder : {L"C:\\Tools", L"C:", L"C:\\", L"\\", L"", L"\\\\", L"\\\\s", L"\\\\s\\",
                                  L"\\\\s\\share", L"a\\", L"\\a", L"E:\\a\\", L"Tools"}) {
        // Several company names equal a part of some folder above (such as "Tools", "s" or
        // "share"), so a plan that matched the company by name alone could climb out of the
        // install folder.
        for (const wchar_t* company : {L"Tools", L"C:", L"", L"s", L"share", L"a"}) {
            std::vector<std::wstring> paths = plan(listOf(company, {L"P.exe", L"sub\\"}), folder);
            ASSERT_FALSE(paths.empty());
            // The last action must be the install folder itself; the message reports how many
            // actions came out.
            EXPECT_EQ(paths[paths.size() - 1], folder) << "no company folder for " << paths.size();
        }
    }
    // Worked case: for "C:\Co\P" and company "Co", the company's folder is the parent "C:\Co".
    EXPECT_STREQ(ownCompanyFolder(L"C:\\Co\\P", L"Co").c_str(), L"C:\\Co");
}

// The list file's bytes cut at every length, and bytes that are not UTF-8.
TEST(InstallList, EveryCutOfAListIsReadOrRefusedSafely) {
    // The company holds a non-ASCII letter, so the formatted bytes contain a multibyte sequence
    // and some cuts fall inside it.
    InstallList list = listOf(L"S\u00f8ren", {L"P.exe", L"a\\", L"a\\b.txt"});
    addShortcut(&list, L"desktop", L"C:\\d\\P.lnk");
    const Text text = formatInstallList(list);
    const std::string bytes(text.c_str(), text.size());
    // Every length from zero up to and including the whole text.
    for (size_t n = 0; n <= bytes.size(); ++n) {
        InstallList read;
        bool ok = parseInstallList(bytes.data(), n, &read);
        // A refused cut must leave the output with no paths, never a partial list.
        if (!ok) EXPECT_EQ(read.paths.count(), 0u) << n;
    }
    InstallList whole;
    ASSERT_TRUE(parseInstallList(bytes.data(), bytes.size(), &whole));
    // The full text must give back all three paths and the one shortcut.
    EXPECT_EQ(whole.paths.count(), 3u);
    ASSERT_EQ(whole.shortcuts.count(), 1u);
    // GBK lists of an earlier version, and broken ones.
    const std::string earlier = "*key=A_B\r\n*name=B\r\n*company=A\r\n\xd6\xd0.exe\r\n";
    // Earlier-format lines cut at every length; the answer is not checked, only that the
    // sanitizers see no bad read.
    for (size_t n = 0; n <= earlier.size(); ++n) {
        InstallList read;
        parseInstallList(earlier.data(), n, &read);
    }
    // Junk texts, including an empty key and shortcut lines without a proper bar; again only
    // memory behaviour is checked.
    for (const std::string& junk : {std::string("\xEF\xBB\xBF*list=2\r\n*key=\xff"), std::string("\xEF\xBB"),
                                    std::string("\r\n\r\n\r\n"), std::string("*shortcut=|\r\n"),
                                    std::string("\xEF\xBB\xBF*list=2\r\n*key=\r\n*hive=\r\n*name=\r\n*company=\r\n*shortcut=no bar\r\n*shortcut=|\r\n")}) {
        InstallList read;
        parseInstallList(junk.data(), junk.size(), &read);
    }
}

TEST(Utf8, EveryCutOfEverySequence) {
    // One single-byte character, then sequences of two, three and four bytes, then one more single
    // byte, so whole sequences end at 1, 3, 6, 10 and 11 bytes.
    const std::string text = "a\xc3\xb8\xe4\xb8\xad\xf0\x9f\x98\x80z";
    for (size_t n = 0; n <= text.size(); ++n) {
        WideText wide;
        bool ok = wideFromUtf8(text.data(), n, &wide);
        // A cut is accepted only at a sequence boundary; a cut inside a sequence is refused.
        EXPECT_EQ(ok, n == 0 || n == 1 || n == 3 || n == 6 || n == 10 || n == 11) << n;
        // An accepted cut converts back to exactly as many bytes as were read.
        if (ok) EXPECT_EQ(utf8FromWide(wide, wide.size()).size(), n);
    }
    // Each of these byte runs must be refused as a whole.
    for (const std::string& bad : {std::string("\xc0\x80"), std::string("\xed\xa0\x80"), std::string("\xf4\x90\x80\x80"),
                                   std::string("\x80"), std::string("\xff")}) {
        WideText wide;
        EXPECT_FALSE(wideFromUtf8(bad.data(), bad.size(), &wide));
    }
    // An unpaired surrogate is written out as the three bytes expected below instead of failing
    // the conversion.
    const wchar_t lone[] = {L'a', static_cast<wchar_t>(0xD800), 0};
    EXPECT_EQ(std::string(utf8FromWide(lone).c_str()), "a\xef\xbf\xbd");
}

TEST(Identity, EveryCutOfARecord) {
    const std::string record = "1.2.3.4\nPub\xc3\xb8\nCo\nProduct\n";
    for (size_t n = 0; n <= record.size(); ++n) {
        // Whatever the cut, even zero bytes, product, company and version must come out non-empty,
        // with the two given names available as fallbacks.
        ProductIdentity id = parseIdentity(reinterpret_cast<const uint8_t*>(record.data()), n, "Brand\\", "Name");
        EXPECT_FALSE(id.product.empty());
        EXPECT_FALSE(id.company.empty());
        EXPECT_FALSE(id.version.empty());
    }
}

TEST(CommandLine, EveryCutOfAWholeLine) {
    // A quoted program path, a quoted switch holding a space, a switch with a quoted value, a dash
    // switch, an unquoted folder switch and a trailing blank, so cuts land inside quotes and
    // values.
    const std::wstring line = L"\"C:\\a b\\setup.exe\" \"/LOG=C:\\x y.log\" /DIR=\"C:\\S\u00f8ren\" -s /D=C:\\Tools ";
    for (size_t n = 0; n <= line.size(); ++n) {
        std::wstring cut = line.substr(0, n);
        CommandLine parsed;
        // Only memory behaviour is checked; a parsed folder is also pushed through normalisation
        // into a buffer of kFolderCapacity.
        parseArguments(argumentsOf(cut.c_str()), kInstallerSwitches, &parsed);
        if (!parsed.folder.empty()) {
            wchar_t out[kFolderCapacity];
            normaliseInstallFolder(parsed.folder, out, kFolderCapacity);
        }
    }
}

// A program's image in the install folder or below it, and what only looks
// so: letter case, "\\?\" prefixes, "/" and trailing separators aside; a
// folder whose name merely begins the same never holds it.
TEST(RunningProduct, ImageLiesInFolder) {
    struct Case {
        const wchar_t* image;
        const wchar_t* folder;
        bool inside;
    } cases[] = {
        {L"C:\\A\\x.exe", L"C:\\A", true},
        {L"C:\\A\\b\\c\\x.exe", L"C:\\A", true},
        {L"C:\\A\\x.exe", L"C:\\A\\", true},
        {L"C:\\A\\x.exe", L"C:\\A\\\\", true},
        {L"C:\\AB\\x.exe", L"C:\\A", false},
        {L"C:\\A.exe", L"C:\\A", false},
        {L"C:\\A", L"C:\\A", false},
        {L"C:\\A\\", L"C:\\A", false},
        {L"C:\\", L"C:\\A", false},
        {L"", L"C:\\A", false},
        {L"C:\\A\\x.exe", L"", false},
        {L"C:\\A\\x.exe", L"\\", false},
        {L"C:\\A\\x.exe", L"\\\\?\\", false},
        {L"D:\\A\\x.exe", L"C:\\A", false},
        {L"C:\\B\\A\\x.exe", L"C:\\A", false},
        // Letter case, in the scripts the file system folds.
        {L"c:\\zorvane\\X.EXE", L"C:\\Zorvane", true},
        {L"C:\\S\u00d8REN\\x.exe", L"C:\\S\u00f8ren", true},
        {L"C:\\\u0141\u00d3D\u0179\\x.exe", L"C:\\\u0142\u00f3d\u017a", true},
        {L"C:\\\u041f\u0420\u041e\u0413\u0420\u0410\u041c\u041c\u042b\\x.exe",
         L"C:\\\u043f\u0440\u043e\u0433\u0440\u0430\u043c\u043c\u044b", true},
        {L"C:\\\u0395\u039b\u039b\u0391\u03a3\\x.exe", L"C:\\\u03b5\u03bb\u03bb\u03b1\u03c2", true},
        {L"C:\\\uff21\\x.exe", L"C:\\\uff41", true},
        {L"C:\\\u0130\\x.exe", L"C:\\\u0131", false},
        {L"C:\\Zorvane\u8f6f\u4ef6\\\u5de5\u5177\\\u5de5\u5177.exe", L"C:\\zorvane\u8f6f\u4ef6\\\u5de5\u5177", true},
        {L"C:\\\u5de5\u5177\u4e8c\\x.exe", L"C:\\\u5de5\u5177", false},
        // Prefixes and separators.
        {L"\\\\?\\C:\\A\\x.exe", L"C:\\A", true},
        {L"C:\\A\\x.exe", L"\\\\?\\c:\\a", true},
        {L"\\\\.\\C:\\A\\x.exe", L"C:\\A", true},
        {L"\\\\?\\UNC\\server\\share\\A\\x.exe", L"\\\\server\\share\\A", true},
        {L"\\\\server\\share\\A\\x.exe", L"\\\\?\\unc\\SERVER\\share\\A\\", true},
        {L"\\\\server\\share\\A\\x.exe", L"\\\\server\\share\\AB", false},
        {L"\\\\?\\C:\\A\\x.exe", L"\\\\C:\\A", false},
        {L"C:/A/x.exe", L"C:\\A", true},
        {L"C:\\A\\x.exe", L"C:/A/", true},
        {L"\\\\?\\UN", L"C:\\A", false},
        {L"\\\\?", L"\\\\?\\UNC", false},
    };
    // Each case's image and folder are shown in UTF-8 when the answer differs.
    for (const Case& c : cases) {
        std::string shown = std::string(utf8FromWide(c.image).c_str()) + " in " + utf8FromWide(c.folder).c_str();
        EXPECT_EQ(imageLiesIn(c.image, c.folder), c.inside) << shown;
        // Every shorter cut of the image, read to its end and no further.
        const std::wstring image = c.image;
        // Each shorter prefix is a separate string, so a read past its terminator is caught; the
        // answers are not checked.
        for (size_t n = 0; n < image.size(); ++n) imageLiesIn(image.substr(0, n).c_str(), c.folder);
    }
    // A null on either side answers false.
    EXPECT_FALSE(imageLiesIn(nullptr, L"C:\\A"));
    EXPECT_FALSE(imageLiesIn(L"C:\\A\\x.exe", nullptr));
}

TEST(RunningProduct, ProgramFileNamesAndTheListOfPrograms) {
    // Any letter case of ".exe" counts, even with nothing before it; a fullwidth letter in the
    // extension does not.
    for (const wchar_t* name : {L"x.exe", L"X.EXE", L"\u5de5\u5177.Exe", L".exe"}) EXPECT_TRUE(isProgramFileName(name));
    for (const wchar_t* name : {L"x.ex", L"exe", L"x.exe.txt", L"x.dll", L"", L"x.\uff45xe"})
        EXPECT_FALSE(isProgramFileName(name));
    List<RunningProgram> programs;
    addRunningProgram(&programs, 8, 1, L"C:\\A\\x.exe");
    addRunningProgram(&programs, 8, 0, L"x");  // the same process, found again
    addRunningProgram(&programs, 9, 2, L"C:\\A\\b\\\u5de5\u5177.exe");
    addRunningProgram(&programs, 10, 3, L"C:\\A\\x.exe");  // a second copy of a program
    // The repeated first number (8) adds nothing, while 10 with the same path as 8 is kept, giving
    // three entries.
    ASSERT_EQ(programs.count(), 3u);
    EXPECT_STREQ(programs[0].name, L"C:\\A\\x.exe");
    // The first entry keeps its first name and started value, not those of the later call for 8.
    EXPECT_EQ(programs[0].started, 1u);
    // Names are joined by CRLF and each path appears once, so the copy under 10 is not repeated.
    EXPECT_STREQ(runningProgramNames(programs).c_str(), L"C:\\A\\x.exe\r\nC:\\A\\b\\\u5de5\u5177.exe");
    // No programs give empty text.
    EXPECT_STREQ(runningProgramNames(List<RunningProgram>()).c_str(), L"");
}

TEST(InstallRules, DegeneratePaths) {
    // Each degenerate path goes through every helper, with and without a browser answer, only for
    // the sanitizers to watch.
    for (const wchar_t* path : {L"", L"C", L"C:", L"C:\\", L"C:\\\\", L"C:\\a", L"\\\\", L"?"}) {
        folderAtDriveRoot(path);
        trimBlanks(path);
        withBackslash(path);
        folderBrowserAnswer(path, true, path);
        folderBrowserAnswer(path, false, nullptr);
    }
    // An ordinary folder below a drive root comes back unchanged.
    EXPECT_STREQ(folderAtDriveRoot(L"C:\\Tools").c_str(), L"C:\\Tools");
}

}  // namespace
