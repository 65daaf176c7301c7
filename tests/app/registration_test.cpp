// What an installation leaves for its removal: the install list (its file,
// the union across installations, the archive's items, an earlier
// version's list), the entry's values, the identity record, the removal
// plan, and the uninstaller's command line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/registration.h"
#include "tests/support/test_files.h"
#include "tests/unzip/zip_fixture.h"
#include "uninstall/removal_plan.h"

namespace {

// Flattens the list to plain strings, so EXPECT_EQ can compare whole lists and print them on
// failure.
std::vector<std::wstring> pathsOf(const InstallList& list) {
    std::vector<std::wstring> paths;
    for (const WideText& path : list.paths) paths.push_back(path.c_str());
    return paths;
}

// The archive's bytes, as the installer carries them.
std::string zipBytes(const std::vector<FixtureItem>& items) {
    // The fixture goes through a file in a temporary folder and is read back whole. EXPECT is used
    // instead of ASSERT because gtest's ASSERT macros compile only in functions that return void.
    TestFolder folder;
    std::string bytes;
    EXPECT_TRUE(writeZip(folder.path("archive.zip"), items));
    EXPECT_TRUE(readWholeFile(folder.path("archive.zip"), &bytes));
    return bytes;
}

InstallList listOfArchive(const std::vector<FixtureItem>& items, uint64_t* bytes = nullptr) {
    InstallList list;
    uint64_t unpacked = 0;
    const std::string zip = zipBytes(items);
    // unpacked collects the total size of the archive's files; bytes is optional.
    EXPECT_TRUE(addArchiveItems(reinterpret_cast<const uint8_t*>(zip.data()), zip.size(), &list, &unpacked));
    if (bytes) *bytes = unpacked;
    return list;
}

InstallList parsed(const std::string& bytes) {
    InstallList list;
    EXPECT_TRUE(parseInstallList(bytes.data(), bytes.size(), &list));
    return list;
}

// GBK names and names marked UTF-8 alike, in any script.
TEST(InstallList, ArchiveItemsWithTheirFoldersAndUnpackedSize) {
    uint64_t bytes = 0;
    // Paths come out in order of first appearance, with backslashes. A folder is listed once even
    // though it is both an item and a file's parent. The parents of a nested file ("数据\" and its
    // subfolder) are added before the file even without folder items.
    InstallList list = listOfArchive({fileItem("工具.exe", std::string(3000, 'x')), folderItem("配置/"),
                                      fileItem("配置/默认设置.ini", "a=1\r\n"),
                                      utf8Item(fileItem(u8"数据/S\u00f8ren/logo.png", std::string(70, 'p')))},
                                     &bytes);
    EXPECT_EQ(pathsOf(list), (std::vector<std::wstring>{L"工具.exe", L"配置\\", L"配置\\默认设置.ini", L"数据\\",
                                                        L"数据\\S\x00F8ren\\", L"数据\\S\x00F8ren\\logo.png"}));
    // Only files count: 3000 + 5 ("a=1\r\n") + 70 = 3075, and folders add nothing.
    EXPECT_EQ(bytes, 3000u + 5u + 70u);
}

TEST(InstallList, DamagedArchiveIsRefused) {
    // An end record without a comment is 22 bytes, so dropping the last 22 bytes loses it. Keeping
    // the first 30 bytes (a local header's fixed part) plus that record leaves an end record that
    // points at a directory which is gone.
    const std::string zip = zipBytes({fileItem("a.txt", "a"), fileItem("b.txt", "b")});
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"no end record", zip.substr(0, zip.size() - 22)},
        {"directory cut", zip.substr(0, 30) + zip.substr(zip.size() - 22)},
        {"not a zip", std::string(200, 'z')},
        {"a name that is not GBK", zipBytes({fileItem("a.txt", "a"), fileItem("bad\x81", "b")})},
    };
    for (const Case& c : cases) {
        InstallList list;
        uint64_t bytes = 0;
        EXPECT_FALSE(addArchiveItems(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), &list, &bytes))
            << c.what;
    }
}

TEST(InstallList, FileRoundTripAndRefusal) {
    InstallList list;
    list.key = WideText::of(L"S\x00F8ren ApS_Acme Viewer");
    list.hive = WideText::of(L"HKCU");
    list.name = WideText::of(L"Acme Viewer");
    list.company = WideText::of(L"S\x00F8ren ApS");
    addShortcut(&list, L"desktop", L"C:\\users\\\x5F20\x4E09\\Desktop\\Acme Viewer.lnk");
    for (const wchar_t* p : {L"Acme Viewer.exe", L"配置\\", L"配置\\默认设置.ini"}) addInstallPath(&list, p);
    // The list is UTF-8 with a byte-order mark and CRLF lines. It starts with the "*list=2" line,
    // then key, hive, name and company in that order, then a "kind|path" line for each shortcut,
    // then the paths.
    Text text = formatInstallList(list);
    EXPECT_EQ(std::string(text.c_str()),
              u8"\xEF\xBB\xBF*list=2\r\n*key=S\u00f8ren ApS_Acme Viewer\r\n*hive=HKCU\r\n*name=Acme Viewer\r\n"
              u8"*company=S\u00f8ren ApS\r\n*shortcut=desktop|C:\\users\\\u5F20\u4E09\\Desktop\\Acme Viewer.lnk\r\n"
              u8"Acme Viewer.exe\r\n\u914D\u7F6E\\\r\n\u914D\u7F6E\\\u9ED8\u8BA4\u8BBE\u7F6E.ini\r\n");
    InstallList back = parsed(text.c_str());
    EXPECT_STREQ(back.key.c_str(), list.key.c_str());
    EXPECT_STREQ(back.hive.c_str(), L"HKCU");
    EXPECT_STREQ(back.name.c_str(), list.name.c_str());
    EXPECT_STREQ(back.company.c_str(), list.company.c_str());
    ASSERT_EQ(back.shortcuts.count(), 1u);
    EXPECT_STREQ(back.shortcuts[0].kind.c_str(), L"desktop");
    EXPECT_STREQ(back.shortcuts[0].path.c_str(), L"C:\\users\\\x5F20\x4E09\\Desktop\\Acme Viewer.lnk");
    EXPECT_EQ(pathsOf(back), pathsOf(list));
    EXPECT_FALSE(back.earlierVersion);
    const std::string bom = "\xEF\xBB\xBF";
    // These are refused: no bytes, a mark alone, no header, an unknown list number, hive and name
    // swapped, and a key byte that is not UTF-8. The header order is part of the format.
    for (const std::string& bad : {std::string(), bom, bom + "just a file\r\n", bom + "*list=3\r\n*key=a\r\n*hive=b\r\n*name=c\r\n*company=d\r\n",
                                   bom + "*list=2\r\n*key=a\r\n*name=c\r\n*hive=b\r\n*company=d\r\n",
                                   bom + "*list=2\r\n*key=a\xff\r\n*hive=b\r\n*name=c\r\n*company=d\r\n"}) {
        InstallList refused;
        EXPECT_FALSE(parseInstallList(bad.data(), bad.size(), &refused)) << bad;
        // A refusal leaves no paths in the list it was given.
        EXPECT_EQ(refused.paths.count(), 0u);
    }
}

// A list an earlier version wrote: GBK, no byte-order mark, no hive and no
// shortcut lines (it always made the desktop shortcut).
TEST(InstallList, EarlierVersionsListIsRead) {
    // No mark and no *list line is what marks an earlier version's list. Its lines are read as
    // GBK, and the missing hive reads as HKCU.
    InstallList list = parsed("*key=Zorvane软件_Zorvane工具11\r\n*name=Zorvane工具11\r\n*company=Zorvane软件\r\n"
                              "Zorvane工具11.exe\r\n配置\\\r\n");
    EXPECT_TRUE(list.earlierVersion);
    EXPECT_STREQ(list.key.c_str(), L"Zorvane软件_Zorvane工具11");
    EXPECT_STREQ(list.hive.c_str(), L"HKCU");
    EXPECT_STREQ(list.company.c_str(), L"Zorvane软件");
    EXPECT_EQ(pathsOf(list), (std::vector<std::wstring>{L"Zorvane工具11.exe", L"配置\\"}));
}

// An upgrade that drops a file and adds another keeps both on the list, and
// the shortcuts either made; a name in another letter case is the same file
// to Windows.
TEST(InstallList, UnionAcrossInstallations) {
    InstallList first = listOfArchive({fileItem("P.exe", "1"), fileItem("old.dll", "1"), fileItem("doc/Read.txt", "1")});
    addShortcut(&first, L"desktop", L"C:\\d\\P.lnk");
    InstallList earlier = parsed(formatInstallList(first).c_str());
    InstallList second = listOfArchive({fileItem("P.exe", "2"), fileItem("new.dll", "2"), fileItem("DOC/read.TXT", "2")});
    addShortcut(&second, L"startmenu", L"C:\\s\\P.lnk");
    addShortcut(&second, L"desktop", L"c:\\D\\p.LNK");
    // The merge keeps the new list's paths in their order and adds earlier paths it lacks,
    // comparing without letter case. "doc\Read.txt" matches "DOC\read.TXT" and is dropped, so only
    // old.dll is appended. The earlier desktop shortcut matches the new one the same way, and the
    // new spelling stays.
    mergeInstallList(&second, earlier);
    EXPECT_EQ(pathsOf(second),
              (std::vector<std::wstring>{L"P.exe", L"new.dll", L"DOC\\", L"DOC\\read.TXT", L"old.dll"}));
    ASSERT_EQ(second.shortcuts.count(), 2u);
    EXPECT_STREQ(second.shortcuts[0].path.c_str(), L"C:\\s\\P.lnk");
    EXPECT_STREQ(second.shortcuts[1].path.c_str(), L"c:\\D\\p.LNK");
}

TEST(UninstallEntryValues, FromTheFacts) {
    EntryFacts facts = {L"Acme Viewer", L"2.1.0.7", L"S\x00F8ren ApS \xD83D\xDE00", L"C:\\S\x00F8ren ApS\\Acme Viewer",
                        1025, 2026, 3, 9};
    // The uninstaller path is quoted, so a folder with spaces stays one argument, and the quiet
    // form adds /S. The publisher's surrogate pair goes through unchanged. 1025 bytes, one byte
    // over 1024, give an EstimatedSize of 2.
    UninstallEntry entry = makeUninstallEntry(facts);
    struct Expected {
        const wchar_t* name;
        const wchar_t* text;
        uint32_t number;
    } expected[kEntryValueCount] = {
        {L"DisplayName", L"Acme Viewer", 0},
        {L"DisplayVersion", L"2.1.0.7", 0},
        {L"Publisher", L"S\x00F8ren ApS \xD83D\xDE00", 0},
        {L"InstallLocation", L"C:\\S\x00F8ren ApS\\Acme Viewer", 0},
        {L"DisplayIcon", L"C:\\S\x00F8ren ApS\\Acme Viewer\\Acme Viewer.exe", 0},
        {L"UninstallString", L"\"C:\\S\x00F8ren ApS\\Acme Viewer\\uninstall.exe\"", 0},
        {L"QuietUninstallString", L"\"C:\\S\x00F8ren ApS\\Acme Viewer\\uninstall.exe\" /S", 0},
        {L"EstimatedSize", nullptr, 2},
        {L"InstallDate", L"20260309", 0},
        {L"NoModify", nullptr, 1},
        {L"NoRepair", nullptr, 1},
    };
    // The values must come in this order; indices 7 and 8 below rely on it.
    for (int i = 0; i < kEntryValueCount; ++i) {
        const EntryValue& v = entry.values[i];
        EXPECT_STREQ(v.name, expected[i].name);
        EXPECT_EQ(v.isNumber, expected[i].text == nullptr) << i;
        if (v.isNumber) EXPECT_EQ(v.number, expected[i].number) << i;
        else EXPECT_STREQ(v.text.c_str(), expected[i].text) << i;
    }
    // Zero bytes give an EstimatedSize of 0, and a two-digit month and day go into InstallDate as
    // they are.
    facts.installedBytes = 0;
    facts.month = 12;
    facts.day = 31;
    entry = makeUninstallEntry(facts);
    EXPECT_EQ(entry.values[7].number, 0u);
    EXPECT_STREQ(entry.values[8].text.c_str(), L"20261231");
}

// The publisher and the names as given, in any script; the brand row's
// names where the record has none.
TEST(Identity, RecordLinesWithTheirDefaults) {
    // The record's lines are version, publisher, company and product. A line that is missing,
    // empty or not UTF-8 takes its default. The version defaults to 1.0.0.0. Company and product
    // default to the two arguments, the company losing its trailing backslash. The publisher
    // defaults to the record's company when there is one, else to the default company.
    struct Case {
        std::string record;  // UTF-8
        const wchar_t *version, *publisher, *company, *product;
    } cases[] = {
        {"2.0.1.3\nAcme", L"2.0.1.3", L"Acme", L"Zorvane软件", L"Zorvane工具11"},
        {u8"1.5\n王工作室", L"1.5", L"王工作室", L"Zorvane软件", L"Zorvane工具11"},
        {"3.0\n", L"3.0", L"Zorvane软件", L"Zorvane软件", L"Zorvane工具11"},
        {"", L"1.0.0.0", L"Zorvane软件", L"Zorvane软件", L"Zorvane工具11"},
        {"\nPub", L"1.0.0.0", L"Pub", L"Zorvane软件", L"Zorvane工具11"},
        {u8"4.0\n\U0001F600", L"4.0", L"\xD83D\xDE00", L"Zorvane软件", L"Zorvane工具11"},
        {u8"1.0.0.0\n\nS\u00f8ren ApS\nAcme Viewer", L"1.0.0.0", L"S\x00F8ren ApS", L"S\x00F8ren ApS", L"Acme Viewer"},
        {u8"1.2.0.0\nPub\n图片公司\n图片助手\n", L"1.2.0.0", L"Pub", L"图片公司", L"图片助手"},
        {"1.0\nbad\xff", L"1.0", L"Zorvane软件", L"Zorvane软件", L"Zorvane工具11"},  // not UTF-8
    };
    for (const Case& c : cases) {
        ProductIdentity id = parseIdentity(reinterpret_cast<const uint8_t*>(c.record.data()), c.record.size(),
                                           "Zorvane软件\\", "Zorvane工具11");
        EXPECT_STREQ(id.version.c_str(), c.version) << c.record;
        EXPECT_STREQ(id.publisher.c_str(), c.publisher) << c.record;
        EXPECT_STREQ(id.company.c_str(), c.company) << c.record;
        EXPECT_STREQ(id.product.c_str(), c.product) << c.record;
    }
}

// The plan as a sequence of "kind path" lines.
std::vector<std::wstring> planOf(const InstallList& list, const wchar_t* folder, const wchar_t* desktop = L"") {
    // Indexed by the RemovalKind value, so these names must follow the enum's order.
    static const wchar_t* const kNames[] = {L"check",  L"delete", L"shortcut", L"rmdir",  L"entry",
                                            L"list",   L"self",   L"folder",   L"company"};
    std::vector<std::wstring> lines;
    for (const RemovalAction& a : planRemoval(list, folder, desktop)) {
        std::wstring line = std::wstring(kNames[static_cast<int>(a.kind)]) + L" " + a.path.c_str();
        // The registry entry's line names its hive too.
        if (a.kind == RemovalKind::RemoveEntry) line += std::wstring(L" in ") + a.hive.c_str();
        lines.push_back(line);
    }
    return lines;
}

InstallList productList(const wchar_t* company) {
    InstallList list;
    list.key = wideConcat({company, L"_P"});
    list.hive = WideText::of(L"HKCU");
    list.name = WideText::of(L"P");
    list.company = WideText::of(company);
    // Folders and files are listed shallow-first and mixed together, so the plan has to do its own
    // ordering.
    for (const wchar_t* p : {L"a\\", L"a\\b\\", L"a\\b\\c.txt", L"P.exe", L"d\\", L"a\\b\\e\\", L"a\\x.txt"})
        addInstallPath(&list, p);
    addShortcut(&list, L"desktop", L"C:\\users\\u\\Desktop\\P.lnk");
    return list;
}

// Files are checked before any is touched, then deleted; folders go deepest
// first; the entry before the list and the uninstaller, so that a failure
// leaves both for another try.
TEST(RemovalPlan, InTheOrderThatKeepsAFailedRunRetryable) {
    // Checks and deletes cover files only, in list order, and the shortcut goes before the
    // folders. Each folder comes after the folders inside it: a\b\e\, a\b\, a\, then d\.
    // uninstall.lst and uninstall.exe sit in the install folder. C:\Co goes last because the
    // folder above the install folder is named after the company.
    EXPECT_EQ(planOf(productList(L"Co"), L"C:\\Co\\P"),
              (std::vector<std::wstring>{
                  L"check C:\\Co\\P\\a\\b\\c.txt", L"check C:\\Co\\P\\P.exe", L"check C:\\Co\\P\\a\\x.txt",
                  L"delete C:\\Co\\P\\a\\b\\c.txt", L"delete C:\\Co\\P\\P.exe", L"delete C:\\Co\\P\\a\\x.txt",
                  L"shortcut C:\\users\\u\\Desktop\\P.lnk", L"rmdir C:\\Co\\P\\a\\b\\e\\", L"rmdir C:\\Co\\P\\a\\b\\",
                  L"rmdir C:\\Co\\P\\a\\", L"rmdir C:\\Co\\P\\d\\", L"entry Co_P in HKCU",
                  L"list C:\\Co\\P\\uninstall.lst", L"self C:\\Co\\P\\uninstall.exe", L"folder C:\\Co\\P",
                  L"company C:\\Co"}));
}

// The company folder only when the folder above the install folder is the
// product's own: never a drive root or a share, which have none.
TEST(RemovalPlan, CompanyFolderOnlyWhenItIsTheProductsOwn) {
    struct Case {
        const wchar_t* folder;
        const wchar_t* company;
        const wchar_t* companyFolder;  // empty: none
    } cases[] = {
        {L"C:\\Zorvane软件\\Zorvane工具11", L"Zorvane软件", L"C:\\Zorvane软件"},
        {L"D:\\S\x00F8ren ApS\\Acme Viewer", L"S\x00F8ren ApS", L"D:\\S\x00F8ren ApS"},
        {L"C:\\zorvane软件\\P", L"Zorvane软件", L"C:\\zorvane软件"},
        {L"C:\\Tools", L"Tools", L""},
        {L"C:\\Tools", L"C:", L""},
        {L"E:\\P", L"E:", L""},
        {L"C:\\Other\\P", L"Co", L""},
        {L"C:\\a\\Co\\P", L"Co", L"C:\\a\\Co"},
        {L"\\\\server\\share\\P", L"share", L""},
        {L"\\\\server\\share\\Co\\P", L"Co", L"\\\\server\\share\\Co"},
        {L"P", L"Co", L""},
        {L"", L"Co", L""},
        {L"C:\\Co\\P", L"", L""},
    };
    // The comparison ignores letter case, and the answer keeps the folder's own spelling. None is
    // given for a folder right under a drive root or a share root, for a relative or empty folder,
    // or for an empty company. A deeper folder on a share does count.
    for (const Case& c : cases)
        EXPECT_STREQ(ownCompanyFolder(c.folder, c.company).c_str(), c.companyFolder) << (&c - cases);
    // With no company folder, the plan ends at the install folder itself.
    std::vector<std::wstring> plan = planOf(productList(L"Tools"), L"C:\\Tools");
    EXPECT_EQ(plan.back(), L"folder C:\\Tools");
}

// An earlier version's list names no shortcut: its desktop shortcut is
// looked for where that version made it.
TEST(RemovalPlan, EarlierVersionsDesktopShortcut) {
    InstallList list = parsed("*key=Co_P\r\n*name=P\r\n*company=Co\r\nP.exe\r\n");
    // An earlier list names no shortcut, so its desktop shortcut is the desktop argument plus the
    // product name and .lnk. With one file and no folders, the check and delete take rows 0 and 1,
    // and the entry comes right after the shortcut.
    std::vector<std::wstring> plan = planOf(list, L"C:\\Co\\P", L"C:\\users\\\x00F8\\Desktop");
    EXPECT_EQ(plan[2], L"shortcut C:\\users\\\x00F8\\Desktop\\P.lnk");
    EXPECT_EQ(plan[3], L"entry Co_P in HKCU");
}

// The uninstaller takes the installer's /S (and /VERYSILENT), /LOG= and
// /CLOSEAPPLICATIONS only.
TEST(UninstallCommandLine, TheUninstallersSwitches) {
    struct Case {
        const wchar_t* line;
        bool accepted, silent;
        const wchar_t* log;
    } cases[] = {
        {L"uninstall.exe", true, false, L""},
        {L"\"C:\\a b\\uninstall.exe\" /S", true, true, L""},
        {L"uninstall.exe /s", true, true, L""},
        {L"uninstall.exe /LOG=C:\\u.log /S", true, true, L"C:\\u.log"},
        {L"uninstall.exe /log=\"C:\\a b\\卸载.log\"", true, false, L"C:\\a b\\卸载.log"},
        {L"uninstall.exe /S -closeapplications", true, true, L""},
        {L"uninstall.exe /SILENT", false, false, L""},
        {L"uninstall.exe /D=C:\\x", false, false, L""},
        {L"uninstall.exe /NOSHORTCUT", false, false, L""},
        {L"uninstall.exe /LOG=", false, false, L""},
        {L"uninstall.exe /X", false, false, L""},
    };
    for (const Case& c : cases) {
        CommandLine line;
        // argumentsOf strips the program name first, then kUninstallerSwitches decides. /SILENT,
        // /D= and /NOSHORTCUT are refused here even though the installer takes them, and an empty
        // /LOG= is refused too.
        bool accepted = parseArguments(argumentsOf(c.line), kUninstallerSwitches, &line) == CommandLineOk;
        EXPECT_EQ(accepted, c.accepted) << testing::PrintToString(std::wstring(c.line));
        if (!accepted) continue;
        EXPECT_EQ((line.given & SwitchVerySilent) != 0, c.silent) << testing::PrintToString(std::wstring(c.line));
        // Only the row that spells closeapplications in lower case should set the bit; the other
        // rows lack the switch.
        EXPECT_EQ((line.given & SwitchCloseApplications) != 0, wcsstr(c.line, L"closeapplications") != nullptr)
            << testing::PrintToString(std::wstring(c.line));
        EXPECT_EQ(std::wstring(line.log.p, line.log.n), c.log);
    }
}

}  // namespace
