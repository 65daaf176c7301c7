// A corpus of damaged and hostile archives, made at test time from the zip
// fixtures and byte patches, run through the extraction engine of the Windows
// build. For every archive: the documented result and progress reports, no
// crash, no hang (each run has a time limit), and nothing created or changed
// outside the destination folder (the folder around it, the temporary folder
// and the root of drive C: are compared before and after).
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "tests/support/test_files.h"
#include "tests/unzip/zip_fixture.h"
#include "unzip/zip_extractor.h"

namespace {

using Reports = std::vector<int32_t>;
using Bytes = std::vector<uint8_t>;

constexpr DWORD kRunLimitMs = 120000;

Reports reports;
void recordReport(uint32_t current, uint32_t total, ZipExtractor&) {
    reports.push_back(progressPercent(current, total));
}

// The names directly in `folder`.
std::set<std::wstring> listNames(const std::wstring& folder) {
    std::set<std::wstring> names;
    WIN32_FIND_DATAW found;
    HANDLE h = FindFirstFileW((folder + L"*").c_str(), &found);
    if (h == INVALID_HANDLE_VALUE) return names;
    do names.insert(found.cFileName);
    while (FindNextFileW(h, &found));
    FindClose(h);
    return names;
}

struct RunRequest {
    std::string archive, destination;
    int32_t result = 0;
};

DWORD WINAPI runExtractor(void* parameter) {
    auto* request = static_cast<RunRequest*>(parameter);
    ZipExtractor extractor;
    extractor.SetProgressCallback(recordReport);
    request->result = extractor.Run(request->archive.c_str(), request->destination.c_str());
    return 0;
}

std::string sample(size_t size, int seed) { return sampleText(size, seed); }

// Three deflated files: the base of most damaged archives.
std::vector<FixtureItem> threeFiles() {
    return {fileItem("a.txt", sample(3000, 1)), fileItem("b.txt", sample(5000, 2)),
            fileItem("c.txt", sample(2000, 3))};
}

// The same three files compressed with LZMA, with and without end marker.
std::vector<FixtureItem> threeLzmaFiles() {
    return {lzmaItem("a.txt", sample(3000, 1)), lzmaItem("b.txt", sample(5000, 2), true),
            lzmaItem("c.txt", sample(2000, 3))};
}

class DamagedArchiveTest : public ::testing::Test {
protected:
    // Writes the archive from `items`, then `patch`es its bytes.
    std::string makeArchive(const std::string& name, const std::vector<FixtureItem>& items,
                            const std::function<void(ZipBytes&)>& patch = nullptr) {
        std::string path = folder.path(name);
        EXPECT_TRUE(writePatchedZip(path, items, patch));
        return path;
    }
    std::string writeBytes(const std::string& name, const Bytes& bytes) {
        std::string path = folder.path(name);
        EXPECT_TRUE(writeWholeFile(path, std::string(bytes.begin(), bytes.end())));
        return path;
    }
    Bytes bytesOf(const std::string& path) {
        std::string data;
        EXPECT_TRUE(readWholeFile(path, &data));
        return Bytes(data.begin(), data.end());
    }

    // Runs the engine on `archive` into a fresh destination and checks the
    // result, the reports and that nothing outside the destination changed.
    // Answers the files that landed in the destination.
    Tree check(const std::string& archive, int32_t expectedResult, const Reports& expectedReports) {
        std::wstring root = folder.wideRoot();
        std::wstring dest = wide(destination);
        removeTree(dest);
        Tree before = listTree(root, dest);
        std::set<std::wstring> driveBefore = listNames(L"C:\\"), tempBefore = listNames(temporaryFolder());

        reports.clear();
        RunRequest request;
        request.archive = archive;
        request.destination = destination;
        HANDLE worker = CreateThread(nullptr, 0, runExtractor, &request, 0, nullptr);
        EXPECT_NE(worker, nullptr);
        if (WaitForSingleObject(worker, kRunLimitMs) != WAIT_OBJECT_0) {
            ADD_FAILURE() << "extraction still running after " << kRunLimitMs << " ms: " << archive;
            std::fflush(nullptr);
            ExitProcess(3);  // a hung worker cannot be stopped safely
        }
        CloseHandle(worker);

        EXPECT_EQ(request.result, expectedResult) << archive;
        EXPECT_EQ(reports, expectedReports) << archive;
        if (expectedResult == 0 && !reports.empty()) {
            EXPECT_NE(reports.back(), 100);
        }

        EXPECT_EQ(listTree(root, dest), before) << "something changed outside the destination";
        EXPECT_EQ(listNames(L"C:\\"), driveBefore) << "the root of C: changed";
        EXPECT_EQ(listNames(temporaryFolder()), tempBefore) << "the temporary folder changed";
        return listTree(dest);
    }

    TestFolder folder;
    std::string destination = folder.path("dest");
};

using Landed = Tree;

TEST_F(DamagedArchiveTest, TruncatedAtManyOffsetsFailsBeforeAnyItem) {
    std::string whole = makeArchive("whole.zip", threeFiles());
    Bytes bytes = bytesOf(whole);
    ZipBytes zip;
    ASSERT_TRUE(zip.load(whole));
    std::set<size_t> offsets;
    for (size_t k = 0; k <= 40; ++k) offsets.insert(k);  // around the 32 bytes of the quick test
    for (int i = 0; i < 3; ++i) {
        for (size_t at : {zip.localHeader(i), zip.dataStart(i), zip.centralHeader(i)})
            for (size_t d : {0, 1, 2, 29, 30, 31}) offsets.insert(at + d);
    }
    size_t end = bytes.size() - 22;
    for (size_t k = end; k < bytes.size(); ++k) offsets.insert(k);  // every byte of the end record
    for (size_t k = 0; k < bytes.size(); k += 97) offsets.insert(k);
    for (size_t k : offsets) {
        if (k >= bytes.size()) continue;
        SCOPED_TRACE(k);
        std::string path = writeBytes("cut.zip", Bytes(bytes.begin(), bytes.begin() + k));
        EXPECT_EQ(check(path, 0, {0}), Landed{});
    }
    EXPECT_GT(offsets.size(), 100u);
}

TEST_F(DamagedArchiveTest, BadLocalHeaderStopsCountingAndFailsTheRun) {
    std::string path = makeArchive("bad-local.zip", threeFiles(),
                                   [](ZipBytes& z) { z.put32(z.localHeader(1), 0x04034b51); });
    EXPECT_EQ(check(path, 0, {0}), Landed{});
    path = makeArchive("bad-local-name-length.zip", threeFiles(), [](ZipBytes& z) {
        z.put16(z.localHeader(2) + local::kNameLength, 4);
    });
    EXPECT_EQ(check(path, 0, {0}), Landed{});
}

TEST_F(DamagedArchiveTest, BadCentralRecordOrEntryCountFailsTheRun) {
    std::string path = makeArchive("bad-central.zip", threeFiles(),
                                   [](ZipBytes& z) { z.put32(z.centralHeader(1), 0x02014b00); });
    EXPECT_EQ(check(path, 0, {0}), Landed{});
    // The end record declares more entries than the directory holds, or
    // fewer (the records beyond its count would be left out unnoticed).
    for (uint32_t count : {5u, 2u, 1u, 0u}) {
        SCOPED_TRACE(count);
        path = makeArchive("count.zip", threeFiles(), [count](ZipBytes& z) {
            size_t end = z.bytes.size() - 22;
            z.put16(end + 8, count);
            z.put16(end + 10, count);
        });
        EXPECT_EQ(check(path, 0, {0}), Landed{});
    }
}

// Archives whose classic end record defers to a ZIP64 end record, as
// Info-ZIP's zip -fz writes them: sound ones extract whole; a ZIP64 record
// that counts too few entries, or whose locator points nowhere, fails the run
// before any item.
TEST_F(DamagedArchiveTest, Zip64EndRecordIsTakenForTheDirectory) {
    for (Zip64Deferral deferral : {Zip64Deferral::OffsetOnly, Zip64Deferral::AllFields}) {
        SCOPED_TRACE(static_cast<int>(deferral));
        std::string path = makeArchive("zip64.zip", threeFiles(),
                                       [deferral](ZipBytes& z) { deferToZip64EndRecord(z, deferral); });
        EXPECT_EQ(check(path, 1, {0, 33, 66, 100}),
                  (Landed{{L"a.txt", 3000}, {L"b.txt", 5000}, {L"c.txt", 2000}}));
    }
    std::string path = makeArchive("zip64-count.zip", threeFiles(), [](ZipBytes& z) {
        deferToZip64EndRecord(z, Zip64Deferral::AllFields, 2);
    });
    EXPECT_EQ(check(path, 0, {0}), Landed{});
    path = makeArchive("zip64-locator.zip", threeFiles(), [](ZipBytes& z) {
        deferToZip64EndRecord(z, Zip64Deferral::OffsetOnly);
        z.put32(z.bytes.size() - 22 - 20 + 8, 0x7FFFFFF0);  // the ZIP64 record's offset
    });
    EXPECT_EQ(check(path, 0, {0}), Landed{});
}

// The same as the build machine's Info-ZIP writes it with -fz (ZIP64 extra
// fields in every record too): it extracts whole.
TEST_F(DamagedArchiveTest, InfoZipArchiveWithZip64RecordsExtracts) {
    EXPECT_EQ(check(INFOZIP_FZ_ARCHIVE, 1, {0, 33, 66, 100}),
              (Landed{{L"readme.txt", 15}, {L"docs", -1}, {L"docs\\guide.txt", 57}}));
}

TEST_F(DamagedArchiveTest, BadCrcFailsTheItemAfterTheEarlierOnes) {
    std::string path = makeArchive("bad-crc.zip", threeFiles(), [](ZipBytes& z) {
        uint32_t wrong = z.get32(z.centralHeader(1) + central::kCrc) ^ 0x00100000u;
        z.put32(z.centralHeader(1) + central::kCrc, wrong);
        z.put32(z.localHeader(1) + local::kCrc, wrong);
    });
    EXPECT_EQ(check(path, 0, {0, 33}), Landed{});
}

TEST_F(DamagedArchiveTest, BadDeflateDataFailsTheItem) {
    std::string path = makeArchive("bad-deflate.zip", threeFiles(), [](ZipBytes& z) {
        size_t start = z.dataStart(1);
        for (size_t k = 10; k < 60; ++k) z.bytes[start + k] ^= 0xA5;
    });
    EXPECT_EQ(check(path, 0, {0, 33}), Landed{});
}

TEST_F(DamagedArchiveTest, UnsupportedMethodStopsCountingAndFailsTheRun) {
    // 95 is XZ, which the installer does not decode.
    for (uint32_t method : {1u, 6u, 9u, 12u, 95u, 99u}) {
        SCOPED_TRACE(method);
        std::string path = makeArchive("method.zip", threeFiles(), [method](ZipBytes& z) {
            z.put16(z.centralHeader(1) + central::kMethod, method);
            z.put16(z.localHeader(1) + local::kMethod, method);
        });
        EXPECT_EQ(check(path, 0, {0}), Landed{});
    }
}

// LZMA items end as deflated ones do: a sound archive extracts whole, also
// with the methods mixed; damaged data, a stream cut short or a wrong CRC-32
// fail the item after the earlier ones, and the run removes what it made.
TEST_F(DamagedArchiveTest, LzmaItemsExtractOrFailAsDeflatedOnesDo) {
    const Landed whole = {{L"a.txt", 3000}, {L"b.txt", 5000}, {L"c.txt", 2000}};
    EXPECT_EQ(check(makeArchive("lzma.zip", threeLzmaFiles()), 1, {0, 33, 66, 100}), whole);
    std::vector<FixtureItem> mixed = threeFiles();
    mixed[1] = threeLzmaFiles()[1];
    mixed[2].method = 0;
    EXPECT_EQ(check(makeArchive("mixed.zip", mixed), 1, {0, 33, 66, 100}), whole);

    struct Case {
        const char* what;
        std::function<void(ZipBytes&)> patch;
    } cases[] = {
        {"bad LZMA data",
         [](ZipBytes& z) {
             size_t start = z.dataStart(1);
             for (size_t k = 40; k < 90; ++k) z.bytes[start + k] ^= 0xA5;
         }},
        {"bad properties", [](ZipBytes& z) { z.bytes[z.dataStart(1) + 4] = 0xFF; }},
        {"stream cut short",
         [](ZipBytes& z) {
             uint32_t shorter = z.get32(z.localHeader(1) + local::kCompressedSize) - 100;
             z.put32(z.localHeader(1) + local::kCompressedSize, shorter);
             z.put32(z.centralHeader(1) + 20, shorter);
         }},
        {"bad CRC-32",
         [](ZipBytes& z) {
             uint32_t wrong = z.get32(z.centralHeader(1) + central::kCrc) ^ 0x00100000u;
             z.put32(z.centralHeader(1) + central::kCrc, wrong);
             z.put32(z.localHeader(1) + local::kCrc, wrong);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(check(makeArchive("bad-lzma.zip", threeLzmaFiles(), c.patch), 0, {0, 33}), Landed{});
        EXPECT_EQ(check(makeArchive("bad-lzma-mixed.zip", mixed, c.patch), 0, {0, 33}), Landed{});
    }
}

TEST_F(DamagedArchiveTest, EncryptedItemsFail) {
    // Bit 0 of the flags in both headers and data that looks like ciphertext:
    // there is no decryption, so the item cannot be written correctly.
    for (int method : {8, 0, 14}) {
        SCOPED_TRACE(method);
        std::vector<FixtureItem> items = method == 14 ? threeLzmaFiles() : threeFiles();
        for (FixtureItem& item : items) item.method = method;
        std::string path = makeArchive("encrypted.zip", items, [](ZipBytes& z) {
            z.put16(z.centralHeader(1) + 8, 1);
            z.put16(z.localHeader(1) + local::kFlags, 1);
            size_t start = z.dataStart(1);
            uint32_t state = 12345;
            for (size_t k = 0; k < 12; ++k) {
                state = state * 1103515245u + 12345u;
                z.bytes[start + k] ^= static_cast<uint8_t>(state >> 16);
            }
        });
        EXPECT_EQ(check(path, 0, {0, 33}), Landed{});
    }
}

TEST_F(DamagedArchiveTest, NamesLeavingTheDestinationAreRefused) {
    const char* names[] = {
        "../corpus-escape.txt",      "..\\corpus-escape.txt",     "sub/../../corpus-escape.txt",
        "sub\\..\\..\\corpus-escape.txt", "/corpus-escape-root.txt",   "\\corpus-escape-root.txt",
        "C:corpus-escape.txt",       "C:/corpus-escape-root.txt", "C:\\corpus-escape-root.txt",
        "sub/.../corpus-escape.txt", "sub/.. /corpus-escape.txt", "../corpus-escape-folder/",
        "//server/share/corpus.txt",
    };
    for (const char* name : names) {
        SCOPED_TRACE(name);
        std::string n = name;
        FixtureItem unsafe = n.back() == '/' ? folderItem(n) : fileItem(n, "escaped");
        std::string path = makeArchive("escape.zip", {fileItem("first.txt", "1"), unsafe,
                                                      fileItem("last.txt", "3")});
        EXPECT_EQ(check(path, 0, {0, 33}), Landed{});
    }
}

TEST_F(DamagedArchiveTest, NamesWindowsCannotHoldAreRefused) {
    // Devices would take the bytes (a serial or printer port, or nowhere),
    // a trailing dot or space would give the file another name, ":" opens an
    // alternate stream. The run fails there and takes back what it made.
    const char* names[] = {
        "NUL",     "nul.txt",    "sub/NUL",   "COM1",     "com1.txt", "sub/COM1.dat", "aux.txt",
        "LPT1",    "lpt1.log",   "PRN",       "CON",      "CONIN$",   "CONOUT$",      "lpt9",
        "Nul .txt", "nul/x.txt", "dot.",      "space ",   "sub./x",   "a:stream",     "a<b",
        "a>b",     "a\"b",       "a|b",       "a?b",      "a*b",      "tab\there",
    };
    for (const char* name : names) {
        SCOPED_TRACE(name);
        std::string path = makeArchive("device.zip", {fileItem("first.txt", "1"), folderItem("sub/"),
                                                      fileItem(name, "to nowhere"), fileItem("last.txt", "3")});
        EXPECT_EQ(check(path, 0, {0, 25, 50}), Landed{});
    }
}

// Names in any script are installed as they are; bytes that are not what
// the entry says (UTF-8, or GBK when unmarked) stop the counting.
TEST_F(DamagedArchiveTest, NamesThatAreNotTheirEncodingStopCounting) {
    for (const char* name : {"not\xc3utf8", "\xed\xa0\x80"}) {
        SCOPED_TRACE(name);
        std::string path = makeArchive("utf8.zip", {fileItem("first.txt", "1"), utf8Item(fileItem(name, "x"))});
        EXPECT_EQ(check(path, 0, {0}), Landed{});
    }
    std::string unmarked = makeArchive("gbk.zip", {fileItem("first.txt", "1"), fileItem("bad\x81", "x")});
    EXPECT_EQ(check(unmarked, 0, {0}), Landed{});
    std::string path = makeArchive("utf8.zip", {utf8Item(folderItem(u8"中文目录/")),
                                                utf8Item(fileItem(u8"中文目录/S\u00f8ren \U0001F600.txt", "说明"))});
    EXPECT_EQ(check(path, 1, {0, 50, 100}), (Landed{{L"中文目录", -1}, {L"中文目录\\S\x00F8ren \xD83D\xDE00.txt", 4}}));
}

TEST_F(DamagedArchiveTest, NamesOf260BytesOrMoreStopCounting) {
    for (size_t length : {260u, 261u, 300u, 1000u, 65535u}) {
        SCOPED_TRACE(length);
        std::string path = makeArchive(
            "long-name.zip", {fileItem("first.txt", "1"), fileItem(std::string(length, 'n'), "x")});
        EXPECT_EQ(check(path, 0, {0}), Landed{});
    }
}

TEST_F(DamagedArchiveTest, EmptyZipAndShortFilesAreNotZips) {
    Bytes endRecord = {0x50, 0x4b, 0x05, 0x06, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(check(writeBytes("empty.zip", endRecord), 0, {0}), Landed{});
    EXPECT_EQ(check(writeBytes("zero.zip", {}), 0, {0}), Landed{});
    Bytes header = {0x50, 0x4b, 0x03, 0x04, 0x14, 0, 0, 0, 8, 0};
    for (size_t n = 1; n < 32; n += 5) {
        Bytes shortFile(n, 0x01);
        std::copy(header.begin(), header.begin() + std::min(n, header.size()), shortFile.begin());
        EXPECT_EQ(check(writeBytes("short.zip", shortFile), 0, {0}), Landed{}) << n;
    }
}

TEST_F(DamagedArchiveTest, SixtyFiveThousandFiveHundredThirtyFiveItemsAllExtract) {
    // The most the end record can count. Creating a file costs Wine a few
    // milliseconds, so most items are the same folder item again (an existing
    // folder is left alone) and 256 are files in it: every item is still
    // counted, described, reported and extracted.
    constexpr int kItems = 65535, kFiles = 256;
    std::vector<FixtureItem> items;
    items.reserve(kItems);
    for (int i = 0; i < kItems - kFiles; ++i) items.push_back(folderItem("d/"));
    for (int f = 0; f < kFiles; ++f) items.push_back(fileItem("d/" + std::to_string(f), std::to_string(f)));
    std::string path = makeArchive("many.zip", items);
    Reports expected;
    for (int i = 0; i < kItems; ++i) expected.push_back(progressPercent(static_cast<uint32_t>(i), kItems));
    expected.push_back(100);
    Landed landed = check(path, 1, expected);
    EXPECT_EQ(landed.size(), static_cast<size_t>(kFiles + 1));
    EXPECT_EQ(landed[L"d"], -1);
    EXPECT_EQ(landed[L"d\\255"], 3);
}

}  // namespace
