// What an installation leaves for its removal: the entry's key name and
// values, the install list (its text, the union across installations, the
// archive's items and the removal order), the identity record, and the
// uninstaller's command line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/registration.h"
#include "tests/support/test_files.h"
#include "tests/unzip/zip_fixture.h"

namespace {

std::vector<std::string> pathsOf(const InstallList& list) {
    std::vector<std::string> paths;
    for (int32_t i = 1; i <= list.paths.count(); ++i) paths.push_back(list.paths.at(i));
    return paths;
}

std::vector<std::string> textsOf(const TextArray& array) {
    std::vector<std::string> texts;
    for (int32_t i = 1; i <= array.count(); ++i) texts.push_back(array.at(i));
    return texts;
}

// The archive's bytes, as the installer carries them.
std::string zipBytes(const std::vector<FixtureItem>& items) {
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
    EXPECT_TRUE(addArchiveItems(reinterpret_cast<const uint8_t*>(zip.data()), zip.size(), &list, &unpacked));
    if (bytes) *bytes = unpacked;
    return list;
}

TEST(UninstallKey, CompanyFolderAndProductName) {
    struct Case {
        const char* company;
        const char* product;
        const char* key;
    } cases[] = {
        {"Zorvane软件\\", "Zorvane工具11", "Zorvane软件_Zorvane工具11"},
        {"Marrow工作室\\", "Marrow剪辑03", "Marrow工作室_Marrow剪辑03"},
        {"NoBackslash", "P", "NoBackslash_P"},
    };
    for (const Case& c : cases) EXPECT_STREQ(uninstallKeyName(c.company, c.product).get(), c.key) << c.key;
}

TEST(InstallList, ArchiveItemsWithTheirFoldersAndUnpackedSize) {
    uint64_t bytes = 0;
    InstallList list = listOfArchive({fileItem("工具.exe", std::string(3000, 'x')), folderItem("配置/"),
                                      fileItem("配置/默认设置.ini", "a=1\r\n"),
                                      fileItem("数据/图片/logo.png", std::string(70, 'p'))},
                                     &bytes);
    EXPECT_EQ(pathsOf(list), (std::vector<std::string>{"工具.exe", "配置\\", "配置\\默认设置.ini", "数据\\",
                                                       "数据\\图片\\", "数据\\图片\\logo.png"}));
    EXPECT_EQ(bytes, 3000u + 5u + 70u);
}

TEST(InstallList, DamagedArchiveIsRefused) {
    const std::string zip = zipBytes({fileItem("a.txt", "a"), fileItem("b.txt", "b")});
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"no end record", zip.substr(0, zip.size() - 22)},
        {"directory cut", zip.substr(0, 30) + zip.substr(zip.size() - 22)},
        {"not a zip", std::string(200, 'z')},
    };
    for (const Case& c : cases) {
        InstallList list;
        uint64_t bytes = 0;
        EXPECT_FALSE(addArchiveItems(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), &list, &bytes))
            << c.what;
    }
}

TEST(InstallList, TextRoundTripAndRefusal) {
    InstallList list;
    list.key = Text("Zorvane软件_Zorvane工具11");
    list.name = Text("Zorvane工具11");
    list.company = Text("Zorvane软件");
    for (const char* p : {"Zorvane工具11.exe", "配置\\", "配置\\默认设置.ini"}) addInstallPath(&list, p);
    Text text = formatInstallList(list);
    EXPECT_STREQ(text.get(),
                 "*key=Zorvane软件_Zorvane工具11\r\n*name=Zorvane工具11\r\n*company=Zorvane软件\r\n"
                 "Zorvane工具11.exe\r\n配置\\\r\n配置\\默认设置.ini\r\n");
    InstallList back;
    ASSERT_TRUE(parseInstallList(text.get(), &back));
    EXPECT_STREQ(back.key.get(), list.key.get());
    EXPECT_STREQ(back.name.get(), list.name.get());
    EXPECT_STREQ(back.company.get(), list.company.get());
    EXPECT_EQ(pathsOf(back), pathsOf(list));
    for (const char* bad : {"", "just a file\r\n", "*name=a\r\n*key=b\r\n*company=c\r\n", "*key=a\r\n*name=b\r\n"}) {
        InstallList refused;
        EXPECT_FALSE(parseInstallList(bad, &refused)) << bad;
        EXPECT_EQ(refused.paths.count(), 0);
    }
}

// An upgrade that drops a file and adds another keeps both on the list; a
// name in another letter case is the same file to Windows.
TEST(InstallList, UnionAcrossInstallations) {
    InstallList list = listOfArchive({fileItem("P.exe", "1"), fileItem("old.dll", "1"), fileItem("doc/Read.txt", "1")});
    uint64_t bytes = 0;
    const std::string second = zipBytes({fileItem("P.exe", "2"), fileItem("new.dll", "2"), fileItem("DOC/read.TXT", "2")});
    Text text = formatInstallList(list);
    InstallList again;
    ASSERT_TRUE(parseInstallList(text.get(), &again));
    ASSERT_TRUE(addArchiveItems(reinterpret_cast<const uint8_t*>(second.data()), second.size(), &again, &bytes));
    EXPECT_EQ(pathsOf(again),
              (std::vector<std::string>{"P.exe", "old.dll", "doc\\", "doc\\Read.txt", "new.dll"}));
}

TEST(InstallList, RemovalOrderFilesThenDeepestFoldersFirst) {
    InstallList list;
    for (const char* p : {"a\\", "a\\b\\", "a\\b\\c.txt", "P.exe", "d\\", "a\\b\\e\\", "a\\x.txt"}) addInstallPath(&list, p);
    EXPECT_EQ(textsOf(removalOrder(list)), (std::vector<std::string>{"a\\b\\c.txt", "P.exe", "a\\x.txt", "a\\b\\e\\",
                                                                     "a\\b\\", "a\\", "d\\"}));
}

TEST(UninstallEntryValues, FromTheFacts) {
    EntryFacts facts = {"Zorvane工具11", "2.1.0.7", "Zorvane软件", "C:\\Zorvane软件\\Zorvane工具11", 1025, 2026, 3, 9};
    UninstallEntry entry = makeUninstallEntry(facts);
    struct Expected {
        const char* name;
        const char* text;
        uint32_t number;
    } expected[kEntryValueCount] = {
        {"DisplayName", "Zorvane工具11", 0},
        {"DisplayVersion", "2.1.0.7", 0},
        {"Publisher", "Zorvane软件", 0},
        {"InstallLocation", "C:\\Zorvane软件\\Zorvane工具11", 0},
        {"DisplayIcon", "C:\\Zorvane软件\\Zorvane工具11\\Zorvane工具11.exe", 0},
        {"UninstallString", "\"C:\\Zorvane软件\\Zorvane工具11\\uninstall.exe\"", 0},
        {"QuietUninstallString", "\"C:\\Zorvane软件\\Zorvane工具11\\uninstall.exe\" /S", 0},
        {"EstimatedSize", nullptr, 2},
        {"InstallDate", "20260309", 0},
        {"NoModify", nullptr, 1},
        {"NoRepair", nullptr, 1},
    };
    for (int i = 0; i < kEntryValueCount; ++i) {
        const EntryValue& v = entry.values[i];
        EXPECT_STREQ(v.name, expected[i].name);
        EXPECT_EQ(v.isNumber, expected[i].text == nullptr) << v.name;
        if (v.isNumber) EXPECT_EQ(v.number, expected[i].number) << v.name;
        else EXPECT_STREQ(v.text.get(), expected[i].text) << v.name;
    }
    facts.installedBytes = 0;
    facts.month = 12;
    facts.day = 31;
    entry = makeUninstallEntry(facts);
    EXPECT_EQ(entry.values[7].number, 0u);
    EXPECT_STREQ(entry.values[8].text.get(), "20261231");
}

TEST(Identity, VersionAndPublisherWithTheirDefaults) {
    struct Case {
        std::string record;  // UTF-8
        const char* version;
        const char* publisher;  // GBK
    } cases[] = {
        {"2.0.1.3\nAcme", "2.0.1.3", "Acme"},
        {"1.5\n\xE7\x8E\x8B\xE5\xB7\xA5\xE4\xBD\x9C\xE5\xAE\xA4", "1.5", "王工作室"},
        {"3.0\n", "3.0", "Zorvane软件"},
        {"", "1.0.0.0", "Zorvane软件"},
        {"\nPub", "1.0.0.0", "Pub"},
        {"4.0\n\xF0\x9F\x98\x80", "4.0", "Zorvane软件"},  // GBK cannot hold it
    };
    for (const Case& c : cases) {
        Text version, publisher;
        splitIdentity(reinterpret_cast<const uint8_t*>(c.record.data()), c.record.size(), "Zorvane软件\\", &version,
                      &publisher);
        EXPECT_STREQ(version.get(), c.version) << c.record;
        EXPECT_STREQ(publisher.get(), c.publisher) << c.record;
    }
}

// The uninstaller takes the installer's /S (and /VERYSILENT) and /LOG= only.
TEST(UninstallCommandLine, TheUninstallersSwitches) {
    constexpr uint32_t kUninstallerSwitches = SwitchVerySilent | SwitchLog;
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
        {L"uninstall.exe /SILENT", false, false, L""},
        {L"uninstall.exe /D=C:\\x", false, false, L""},
        {L"uninstall.exe /NOSHORTCUT", false, false, L""},
        {L"uninstall.exe /LOG=", false, false, L""},
        {L"uninstall.exe /X", false, false, L""},
    };
    for (const Case& c : cases) {
        CommandLine line;
        bool accepted = parseArguments(argumentsOf(c.line), kUninstallerSwitches, &line) == CommandLineOk;
        EXPECT_EQ(accepted, c.accepted) << testing::PrintToString(std::wstring(c.line));
        if (!accepted) continue;
        EXPECT_EQ((line.given & SwitchVerySilent) != 0, c.silent) << testing::PrintToString(std::wstring(c.line));
        EXPECT_EQ(std::wstring(line.log.p, line.log.n), c.log);
    }
}

}  // namespace
