// The extraction engine over real files, with a recording progress callback.
#include <gtest/gtest.h>

#include <functional>

#include "runtime/wide.h"
#include "tests/support/test_files.h"
#include "tests/unzip/zip_fixture.h"
#include "unzip/zip_extractor.h"

namespace {

// What the callback saw; reset by each test's fixture.
std::vector<int32_t> reports;
// The report index at which recordReport asks the extractor to stop; -1 matches no index.
int64_t stopAtIndex = -1;

// Records the percentage of each report and sets stopRequested when the report's index matches
// stopAtIndex; the final report (current == total) never sets it, so stopping on it would have no
// effect.
void recordReport(uint32_t current, uint32_t total, ZipExtractor& extractor) {
    reports.push_back(progressPercent(current, total));
    if (static_cast<int64_t>(current) == stopAtIndex && current != total) extractor.stopRequested = 1;
}

// Item i holds 50 + 13*i bytes seeded by i; the prefix allows sets of items with other names.
std::vector<FixtureItem> numberedFiles(int count, const std::string& prefix = "file") {
    std::vector<FixtureItem> items;
    for (int i = 0; i < count; ++i)
        items.push_back(fileItem(prefix + std::to_string(i) + ".txt", sampleText(50 + 13 * i, i)));
    return items;
}

using Reports = std::vector<int32_t>;

// What normal attributes clear. (Wine reports every file as archive.)
const DWORD kCleared = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

class ZipExtractorTest : public ::testing::Test {
protected:
    void SetUp() override {
        reports.clear();
        stopAtIndex = -1;
    }

    // A fresh extractor for each run, so no stop flag or other state carries over from an earlier
    // run.
    int32_t run(const char* archivePath, const char* destination) {
        ZipExtractor extractor;
        extractor.SetProgressCallback(recordReport);
        return extractor.Run(archivePath, destination);
    }
    int32_t run() { return run(archive.c_str(), destination.c_str()); }

    // The optional patch edits the archive's bytes after minizip has written them and before they
    // are saved again.
    void makeArchive(const std::vector<FixtureItem>& items,
                     const std::function<void(ZipBytes&)>& patch = nullptr) {
        ASSERT_TRUE(writePatchedZip(archive, items, patch));
    }

    std::string extracted(const std::string& name) const { return destination + "\\" + name; }

    TestFolder folder;
    std::string archive = folder.path("product.zip");
    std::string destination = folder.path("dest");
};

// The quotient is taken as a double and truncated, so rounding error can show: 0.29*100 is
// 28.999... and gives 28, and 58/100 gives 57. The case 0/0 gives 0 rather than failing.
TEST(ProgressPercent, TruncatesTheDoubleQuotient) {
    struct Case {
        uint32_t current, total;
        int32_t percent;
    } cases[] = {
        {0, 0, 0},       {0, 8, 0},        {1, 8, 12},        {7, 8, 87},
        {8, 8, 100},     {1, 3, 33},       {2, 3, 66},        {29, 100, 28},
        {57, 100, 56},   {58, 100, 57},    {99, 100, 99},     {UINT32_MAX, UINT32_MAX, 100},
        {1, UINT32_MAX, 0}, {UINT32_MAX - 1, UINT32_MAX, 99},
    };
    for (const Case& c : cases)
        EXPECT_EQ(progressPercent(c.current, c.total), c.percent) << c.current << "/" << c.total;
}

// --- whole runs --------------------------------------------------------------------

TEST_F(ZipExtractorTest, ReportsAfterEachItemAndOnceAtTheEnd) {
    // An empty expected list marks the 100-item case, whose 101 reports are only sampled below, at
    // the indexes where truncation bites.
    struct Case {
        int items;
        Reports expected;  // empty: checked by index below
    } cases[] = {
        {3, {0, 33, 66, 100}},
        {100, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.items);
        reports.clear();
        std::vector<FixtureItem> items = numberedFiles(c.items);
        makeArchive(items);
        EXPECT_EQ(run(), 1);
        if (!c.expected.empty()) {
            EXPECT_EQ(reports, c.expected);
        } else {
            // 101 reports: one for each of the 100 items and the final 100; for example report 29
            // is 28, not 29.
            ASSERT_EQ(reports.size(), 101u);
            EXPECT_EQ(reports[29], 28);
            EXPECT_EQ(reports[57], 56);
            EXPECT_EQ(reports[58], 57);
            EXPECT_EQ(reports[99], 99);
            EXPECT_EQ(reports[100], 100);
        }
        // Compares every extracted file byte for byte with its item's data.
        for (const FixtureItem& it : items) {
            std::string data;
            ASSERT_TRUE(readWholeFile(extracted(it.name), &data)) << it.name;
            EXPECT_EQ(data, it.data);
        }
    }
}

// The folder item counts as one of 8 items, and three files land inside the folder it creates.
TEST_F(ZipExtractorTest, EightItemsWithAFolderUnpackWithNormalAttributes) {
    std::vector<FixtureItem> items = {folderItem("bin/")};
    for (int i = 1; i < 8; ++i)
        items.push_back(fileItem((i < 4 ? "bin/tool" : "readme") + std::to_string(i) + ".txt",
                                 sampleText(300 * i, i)));
    makeArchive(items);  // files carry 0x20: read-only items until the run clears it
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(reports, (Reports{0, 12, 25, 37, 50, 62, 75, 87, 100}));
    EXPECT_TRUE(folderExists(extracted("bin")));
    for (size_t i = 1; i < items.size(); ++i) {
        std::string path = extracted(items[i].name);
        std::string data;
        ASSERT_TRUE(readWholeFile(path, &data)) << items[i].name;
        EXPECT_EQ(data, items[i].data);
        // Only the read-only, hidden and system bits are checked, because the archive bit differs
        // between platforms.
        EXPECT_EQ(attributesOf(path) & kCleared, 0u) << items[i].name;
    }
}

// Each of these fails with -1 after one report of 0, including an empty archive path.
TEST_F(ZipExtractorTest, MissingTextOrArchiveGivesMinusOneAndOneReportOfZero) {
    makeArchive(numberedFiles(2));
    std::string missing = folder.path("missing.zip");
    struct Case {
        const char* what;
        const char* archive;
        const char* destination;
    } cases[] = {
        {"no archive text", nullptr, destination.c_str()},
        {"no destination text", archive.c_str(), nullptr},
        {"archive file missing", missing.c_str(), destination.c_str()},
        {"empty archive path", "", destination.c_str()},
    };
    for (const Case& c : cases) {
        reports.clear();
        EXPECT_EQ(run(c.archive, c.destination), -1) << c.what;
        EXPECT_EQ(reports, Reports{0}) << c.what;
    }
    // No case creates the destination, so these checks come before any folder is made.
    EXPECT_FALSE(folderExists(destination));
}

TEST_F(ZipExtractorTest, FailuresBeforeCountingGiveZeroAndOneReportOfZero) {
    // Damaged archives (truncated, empty, short, a bad directory) are the
    // damaged-archive corpus's cases.
    std::string sound = folder.path("sound.zip");
    ASSERT_TRUE(writeZip(sound, numberedFiles(3)));
    std::string soundBytes;
    ASSERT_TRUE(readWholeFile(sound, &soundBytes));
    std::string blocker = folder.path("blocker");
    // A file named blocker stands where the destination's parent folder has to go, so creating the
    // destination must fail.
    ASSERT_TRUE(writeWholeFile(blocker, "a file where a folder should be"));

    struct Case {
        const char* what;
        std::string archiveBytes;
        std::string destination;
    } cases[] = {
        {"destination cannot be created", soundBytes, blocker + "\\dest"},
        {"text file", "just some text, long enough to fill thirty-two bytes", destination},
    };
    for (const Case& c : cases) {
        reports.clear();
        ASSERT_TRUE(writeWholeFile(archive, c.archiveBytes));
        EXPECT_EQ(run(archive.c_str(), c.destination.c_str()), 0) << c.what;
        EXPECT_EQ(reports, Reports{0}) << c.what;
        EXPECT_FALSE(fileExists(c.destination + "\\file0.txt")) << c.what;
    }
}

// --- failing items ----------------------------------------------------------------------

// Items that fail for damaged data (CRC-32, deflate) are the damaged-archive
// corpus's cases.
TEST_F(ZipExtractorTest, FailedItemEndsTheRunWithThePercentageActuallyDone) {
    // The cases show that a failing item at index k of n still gets its report of k*100/n
    // truncated before the run ends with 0; for example index 2 of 4 ends the reports at 50, and
    // index 0 leaves only 0.
    struct Case {
        const char* what;
        std::vector<FixtureItem> items;
        Reports expected;
    } cases[] = {
        {"file in a folder that has no item",
         {fileItem("a.txt", "a"), fileItem("b.txt", "b"), fileItem("nofolder/c.txt", "c"), fileItem("d.txt", "d")},
         {0, 25, 50}},
        {"the first item fails", {fileItem("nofolder/c.txt", "c"), fileItem("a.txt", "a")}, {0}},
        {"folder item under a file", {fileItem("f", "a file"), folderItem("f/sub/")}, {0, 50}},
        {"a name Windows cannot hold",
         {folderItem("sub/"), fileItem("sub/a.txt", "a"), fileItem("sub/com1.txt", "c")}, {0, 33, 66}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestFolder target;
        reports.clear();
        makeArchive(c.items);
        // A fresh target folder for each case, so the check below sees only what that run left
        // behind.
        EXPECT_EQ(run(archive.c_str(), target.root().c_str()), 0);
        EXPECT_EQ(reports, c.expected);
        // What the run made before the failure is gone again.
        EXPECT_TRUE(listTree(target.wideRoot()).empty());
    }
}

TEST_F(ZipExtractorTest, FailedRunRemovesOnlyWhatItCreated) {
    // Before the run: a file of the user's, a file the archive replaces and a
    // folder the archive has too.
    ASSERT_TRUE(CreateDirectoryW(wide(destination).c_str(), nullptr));
    ASSERT_TRUE(writeWholeFile(extracted("keep.txt"), "the user's"));
    ASSERT_TRUE(writeWholeFile(extracted("a.txt"), "older a"));
    ASSERT_TRUE(CreateDirectoryW(wide(extracted("old")).c_str(), nullptr));
    // The tree before the run, to be compared with the tree after the failed run.
    Tree before = listTree(wide(destination));
    makeArchive({fileItem("a.txt", "new a"), folderItem("old/"), fileItem("old/x.txt", "x"),
                 folderItem("new/"), folderItem("new/deeper/"), fileItem("new/deeper/y.txt", "y"),
                 fileItem("nofolder/z.txt", "z")});
    // The seventh item fails because its folder has no item, which gives reports i*100/7 truncated
    // for indexes 0 to 6; for example 6 gives 85.
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(reports, (Reports{0, 14, 28, 42, 57, 71, 85}));
    // The replaced file stays as the run left it; nothing new remains.
    Tree after = listTree(wide(destination));
    // a.txt was replaced before the failure and is kept: its size is now 5 bytes ("new a"),
    // against the 7 of "older a".
    before[L"a.txt"] = 5;
    EXPECT_EQ(after, before);
    std::string data;
    ASSERT_TRUE(readWholeFile(extracted("keep.txt"), &data));
    EXPECT_EQ(data, "the user's");

    // A destination the run created goes too.
    std::string fresh = folder.path("fresh\\install");
    // The run creates both fresh and install, and a failed run removes both, the parent folder
    // included.
    EXPECT_EQ(run(archive.c_str(), fresh.c_str()), 0);
    EXPECT_FALSE(folderExists(folder.path("fresh")));
}

TEST_F(ZipExtractorTest, StopAfterIndexTwoEndsWithoutFinalReport) {
    std::vector<FixtureItem> items = numberedFiles(6);
    makeArchive(items);
    stopAtIndex = 2;
    // A stop counts as success: the result is 1 with no final report, and items 0 to 2 exist on
    // disk while later items do not.
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(reports, (Reports{0, 16, 33}));
    for (size_t i = 0; i < items.size(); ++i)
        EXPECT_EQ(fileExists(extracted(items[i].name)), i <= 2) << items[i].name;
    // The archive was closed: it can be deleted now.
    EXPECT_TRUE(DeleteFileW(WideText(archive.c_str())));
}

TEST_F(ZipExtractorTest, ExistingReadOnlyHiddenSystemFileIsReplaced) {
    ASSERT_TRUE(CreateDirectoryW(WideText(destination.c_str()), nullptr));
    std::string path = extracted("file0.txt");
    ASSERT_TRUE(writeWholeFile(path, "old"));
    // All three attributes together would keep a plain write from replacing the file; the run must
    // clear them and rewrite the data.
    ASSERT_TRUE(SetFileAttributesW(WideText(path.c_str()), FILE_ATTRIBUTE_READONLY |
                                                               FILE_ATTRIBUTE_HIDDEN |
                                                               FILE_ATTRIBUTE_SYSTEM));
    std::vector<FixtureItem> items = numberedFiles(1);
    makeArchive(items);
    EXPECT_EQ(run(), 1);
    std::string data;
    ASSERT_TRUE(readWholeFile(path, &data));
    EXPECT_EQ(data, items[0].data);
    EXPECT_EQ(attributesOf(path) & kCleared, 0u);
}

// --- destinations ----------------------------------------------------------------------

// The engine's paths are UTF-8: a destination in any script, "Søren" with
// no GBK form and "乗", whose GBK form ends in the byte of "\\", among them.
TEST_F(ZipExtractorTest, DestinationInAnyScript) {
    // Three new folder levels below the test folder, each named in a script that is not ASCII.
    const std::wstring destination = folder.wideRoot() + L"\\\u4e0b\u8f7d\\S\u00f8ren\\\u4e57";
    std::vector<FixtureItem> items = numberedFiles(2);
    makeArchive(items);
    EXPECT_EQ(run(archive.c_str(), utf8Path(destination).c_str()), 1);
    EXPECT_TRUE(exists(destination + L"\\file1.txt"));
    Tree made = listTree(folder.wideRoot() + L"\\\u4e0b\u8f7d");
    // Tree values are file sizes, or -1 for folders, so the run made exactly the two folders and
    // the two files and nothing else.
    EXPECT_EQ(made, (Tree{{L"S\u00f8ren", -1}, {L"S\u00f8ren\\\u4e57", -1},
                          {L"S\u00f8ren\\\u4e57\\file0.txt", static_cast<int64_t>(items[0].data.size())},
                          {L"S\u00f8ren\\\u4e57\\file1.txt", static_cast<int64_t>(items[1].data.size())}}));
}

TEST_F(ZipExtractorTest, DestinationEndingInSlashGetsBackslashAppended) {
    makeArchive(numberedFiles(1));
    // The destination ends in '/', which is not a backslash, so a backslash is appended after it;
    // Windows still resolves the mixed separators to slash\file0.txt.
    EXPECT_EQ(run(archive.c_str(), (folder.root() + "/slash/").c_str()), 1);
    EXPECT_TRUE(fileExists(folder.path("slash\\file0.txt")));
}

TEST_F(ZipExtractorTest, EmptyDestinationMeansTheRootOfTheCurrentDrive) {
    // The current folder moves into the test folder, so the "current drive" is the test folder's
    // drive.
    CurrentFolder inside(folder.root());
    // The process id keeps the file name at the drive root distinct across concurrent test runs.
    std::string name = "unzip-root-test-" + std::to_string(GetCurrentProcessId()) + ".txt";
    makeArchive({fileItem(name, "at the root")});
    EXPECT_EQ(run(archive.c_str(), ""), 1);
    // The first two characters of the root are the drive, as in "X:".
    std::string atRoot = folder.root().substr(0, 2) + "\\" + name;
    std::string data;
    EXPECT_TRUE(readWholeFile(atRoot, &data));
    EXPECT_EQ(data, "at the root");
    DeleteFileW(WideText(atRoot.c_str()));
}

// Only a final backslash stops the append, so "a/" becomes "a/\"; null is treated like the empty
// string and gives "\". In UTF-8 no byte of a multi-byte sequence can equal a backslash, so "乗"
// still gets its backslash.
TEST(EnsureTrailingBackslash, AppendsUnlessTheLastCharacterIsABackslash) {
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"", "\\"},               {"a", "a\\"},                 {"a\\", "a\\"},
        {"a/", "a/\\"},           {"C:\\", "C:\\"},             {u8"下载", u8"下载\\"},
        {u8"乗", u8"乗\\"},       {u8"乗\\", u8"乗\\"},         {u8"a\\S\u00f8ren", u8"a\\S\u00f8ren\\"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(ZipExtractor::EnsureTrailingBackslash(c.text).c_str(), c.expected) << c.text;
    EXPECT_STREQ(ZipExtractor::EnsureTrailingBackslash(nullptr).c_str(), "\\");
}

// Creates every missing level in turn, accepts a trailing backslash and folders that already
// exist, and fails when a level in the path is a file.
TEST_F(ZipExtractorTest, MakeFolderPathCreatesEachMissingFolder) {
    ZipExtractor extractor;
    EXPECT_TRUE(extractor.MakeFolderPath(folder.path("a\\b\\c").c_str()));
    EXPECT_TRUE(folderExists(folder.path("a\\b\\c")));
    EXPECT_TRUE(extractor.MakeFolderPath(folder.path("a\\b\\c\\").c_str()));  // all there already
    EXPECT_TRUE(extractor.MakeFolderPath(utf8Path(folder.wideRoot() + L"\\a\\\u4e57\\S\u00f8ren").c_str()));
    EXPECT_TRUE(exists(folder.wideRoot() + L"\\a\\\u4e57\\S\u00f8ren"));
    ASSERT_TRUE(writeWholeFile(folder.path("file"), "x"));
    // "file" is a file, so the folder "sub" cannot be made beneath it.
    EXPECT_FALSE(extractor.MakeFolderPath(folder.path("file\\sub").c_str()));
}

TEST_F(ZipExtractorTest, LooksLikeZipReadsTheFirst32Bytes) {
    std::string sound = folder.path("sound.zip");
    ASSERT_TRUE(writeZip(sound, numberedFiles(2)));
    std::string soundBytes;
    ASSERT_TRUE(readWholeFile(sound, &soundBytes));
    std::string folderFirst = folder.path("folder-first.zip");
    ASSERT_TRUE(writeZip(folderFirst, {folderItem("f/"), fileItem("f/a.txt", "a")}));
    std::string emptyZip = folder.path("empty.zip");
    ASSERT_TRUE(writeZip(emptyZip, {}));
    // Writes v into bytes 24 to 27, little-endian, leaving the rest of the sound archive as it is.
    auto withBytes24To27 = [&](uint32_t v) {
        std::string b = soundBytes;
        for (int i = 0; i < 4; ++i) b[static_cast<size_t>(24 + i)] = static_cast<char>(v >> (8 * i));
        return b;
    };
    struct Case {
        const char* what;
        std::string bytes;  // written to a file unless `path` is set
        std::string path;
        bool expected;
    } cases[] = {
        {"an archive", soundBytes, "", true},
        {"first item a folder of size 0", "", folderFirst, true},
        {"only 31 bytes", soundBytes.substr(0, 31), "", false},
        {"exactly 32 bytes", soundBytes.substr(0, 32), "", true},
        {"empty ZIP", "", emptyZip, false},
        {"other signature", "PK\x05\x06" + soundBytes.substr(4), "", false},
        {"no name, size high half 0", withBytes24To27(0), "", false},
        {"negative value in bytes 24-27", withBytes24To27(0x80000001u), "", false},
        {"missing file", "", folder.path("missing.zip"), false},
    };
    ZipExtractor extractor;
    for (const Case& c : cases) {
        std::string path = c.path;
        if (path.empty()) {
            path = folder.path("probe.bin");
            ASSERT_TRUE(writeWholeFile(path, c.bytes));
        }
        EXPECT_EQ(extractor.LooksLikeZip(path.c_str()), c.expected) << c.what;
    }
}

TEST_F(ZipExtractorTest, CountItemsStopsAtTheFirstItemThatCannotBeDescribed) {
    // Zeroes the first four bytes of the sixth central header, so items 0 to 4 can be described
    // and counting stops at 5.
    makeArchive(numberedFiles(8), [](ZipBytes& b) { b.put32(b.centralHeader(5), 0); });
    ZipExtractor extractor;
    ArchiveReader* reader = nullptr;
    ASSERT_EQ(OpenArchive(archive.c_str(), &reader), ReaderOk);
    EXPECT_EQ(extractor.CountItems(reader), 5);
    EXPECT_EQ(CloseArchive(reader), ReaderOk);
    // A null reader gives -1 rather than a count.
    EXPECT_EQ(extractor.CountItems(nullptr), -1);
}

}  // namespace
