// The archive item reader over real files: fixtures built with minizip's zip
// functions, faults patched into their bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "runtime/wide.h"
#include "tests/support/test_files.h"
#include "tests/unzip/zip_fixture.h"
#include "unzip/archive_reader.h"
#include "zlib.h"

namespace {

// Joins the reader's FileTime halves into one 64-bit count. In this file plain ticksOf takes the
// reader's FileTime, and ::ticksOf reaches the support overload for a platform FILETIME.
uint64_t ticksOf(const FileTime& t) { return static_cast<uint64_t>(t.high) << 32 | t.low; }

// The time each fixture item's DOS date stamp comes out as, in UTC; items with no usable extended
// timestamp must show it for all three times.
const uint64_t kDefaultStampTicks = ::ticksOf(utcFileTime(2014, 5, 20, 16, 23, 10));

// A folder and seven text files: index 0 is "docs/", odd i become "docs/file<i>.txt" and even i
// "file<i>.txt", of 100 + 37 * i bytes (137 for i = 1, 359 for i = 7), so index i is file i and
// every size differs.
std::vector<FixtureItem> eightItems() {
    std::vector<FixtureItem> items = {folderItem("docs/")};
    for (int i = 1; i < 8; ++i) {
        std::string name = (i % 2 ? "docs/file" : "file") + std::to_string(i) + ".txt";
        items.push_back(fileItem(name, sampleText(100 + 37 * i, i)));
    }
    return items;
}

// A seam over the platform's that counts reads and records write sizes.
struct SeamLog {
    // One entry per call that sets a file's times.
    struct Times {
        uint64_t creation, access, write;  // 0 for a time left unchanged
    };
    int reads = 0;
    // Size of each write, in call order.
    std::vector<uint32_t> writes;
    std::vector<Times> times;
};

// Copies the platform seam and overrides reads, writes and time setting. The lambdas capture
// nothing, so they convert to the seam's function pointers; they find the log through `opaque`,
// then forward to a fresh platform seam with a null opaque. Every other seam entry stays the
// platform's.
FileSeam loggingSeam(SeamLog* log) {
    FileSeam seam = platformFileSeam();
    seam.opaque = log;
    seam.read = [](void* opaque, void* file, void* buffer, uint32_t size) {
        ++static_cast<SeamLog*>(opaque)->reads;
        return platformFileSeam().read(nullptr, file, buffer, size);
    };
    seam.write = [](void* opaque, void* file, const void* data, uint32_t size) {
        static_cast<SeamLog*>(opaque)->writes.push_back(size);
        return platformFileSeam().write(nullptr, file, data, size);
    };
    seam.setTimesAndAttributes = [](void* opaque, void* file, const FileTime* creation,
                                    const FileTime* access, const FileTime* write,
                                    uint32_t attributes) {
        // A time passed as null is logged as 0.
        auto ticks = [](const FileTime* t) { return t ? ticksOf(*t) : 0; };
        static_cast<SeamLog*>(opaque)->times.push_back({ticks(creation), ticks(access), ticks(write)});
        return platformFileSeam().setTimesAndAttributes(nullptr, file, creation, access, write,
                                                        attributes);
    };
    return seam;
}

class ArchiveReaderTest : public ::testing::Test {
protected:
    // Closes whatever reader a test leaves open; tests that close it themselves set `reader` to
    // null so it is not closed twice.
    void TearDown() override {
        if (reader) {
            EXPECT_EQ(CloseArchive(reader), ReaderOk);
        }
    }

    // Writes `items` as the fixture archive, applies `patch` to its bytes and
    // opens it.
    void openWith(const std::vector<FixtureItem>& items,
                  const std::function<void(ZipBytes&)>& patch = nullptr) {
        // The archive is rewritten on each call, so any reader on it must be closed first: an open
        // reader keeps it from being opened for writing.
        ASSERT_TRUE(writePatchedZip(archive, items, patch));
        ASSERT_EQ(OpenArchive(archive.c_str(), &reader), ReaderOk);
        ASSERT_NE(reader, nullptr);
    }

    ArchiveItem item(int32_t index) {
        ArchiveItem it = {};
        // A failure is recorded, but the test goes on with a zeroed item.
        EXPECT_EQ(GetItem(reader, index, &it), ReaderOk) << "item " << index;
        return it;
    }

    // Declared before `archive`, whose initialiser calls folder.path: members are built in
    // declaration order.
    TestFolder folder;
    std::string archive = folder.path("fixture.zip");
    ArchiveReader* reader = nullptr;
};

// --- opening ---------------------------------------------------------------------

TEST_F(ArchiveReaderTest, MissingFileGivesNoReaderAndNoFile) {
    // A non-null sentinel shows that OpenArchive clears the out-pointer on failure.
    ArchiveReader* r = reinterpret_cast<ArchiveReader*>(1);
    EXPECT_EQ(OpenArchive(folder.path("missing.zip").c_str(), &r), ReaderNoFile);
    EXPECT_EQ(r, nullptr);
}

TEST_F(ArchiveReaderTest, FileWithoutZipDirectoryGivesNoReader) {
    // An empty file, plain text, and 70000 bytes, more than the 65557 bytes an end record (22)
    // with the longest comment (65535) can span.
    const std::string contents[] = {"", "not an archive at all", std::string(70000, 'x')};
    for (const std::string& c : contents) {
        ASSERT_TRUE(writeWholeFile(archive, c));
        ArchiveReader* r = reinterpret_cast<ArchiveReader*>(1);
        EXPECT_EQ(OpenArchive(archive.c_str(), &r), ReaderCorrupt) << c.size();
        EXPECT_EQ(r, nullptr);
    }
}

TEST_F(ArchiveReaderTest, EveryCallWithoutReaderIsBadArgs) {
    ArchiveItem it;
    EXPECT_EQ(GetItem(nullptr, 0, &it), ReaderBadArgs);
    EXPECT_EQ(UnzipItem(nullptr, 0, folder.path("x").c_str()), ReaderBadArgs);
    EXPECT_EQ(CloseArchive(nullptr), ReaderBadArgs);
    // A null reader leaves no file behind either.
    EXPECT_FALSE(fileExists(folder.path("x")));
}

TEST_F(ArchiveReaderTest, ArchiveIsSharedForReadingOnlyWhileOpen) {
    openWith(eightItems());
    WideText path(archive.c_str());
    // While the reader is open, its handle lets others read the archive but not write, delete or
    // rename it.
    HANDLE writer = CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    EXPECT_EQ(writer, INVALID_HANDLE_VALUE);
    if (writer != INVALID_HANDLE_VALUE) CloseHandle(writer);
    EXPECT_FALSE(DeleteFileW(path));
    EXPECT_FALSE(MoveFileW(path, WideText(folder.path("moved.zip").c_str())));

    // A second reader of the same file works alongside.
    ArchiveReader* second = nullptr;
    ASSERT_EQ(OpenArchive(archive.c_str(), &second), ReaderOk);
    ArchiveItem a, b;
    EXPECT_EQ(GetItem(second, 3, &a), ReaderOk);
    EXPECT_EQ(GetItem(reader, 3, &b), ReaderOk);
    EXPECT_STREQ(a.name, b.name);
    EXPECT_EQ(CloseArchive(second), ReaderOk);

    // Closed here and cleared for TearDown; the delete then succeeds.
    EXPECT_EQ(CloseArchive(reader), ReaderOk);
    reader = nullptr;
    EXPECT_TRUE(DeleteFileW(path));
}

// --- describing items --------------------------------------------------------------

TEST_F(ArchiveReaderTest, IndexMinusOneAnswersTheItemCount) {
    openWith(eightItems());
    ArchiveItem it;
    // Every byte is set to 0x5A first, so the zeros below show the count query cleared each field.
    std::memset(&it, 0x5A, sizeof it);
    ASSERT_EQ(GetItem(reader, -1, &it), ReaderOk);
    // For -1 the index field carries the item count, 8.
    EXPECT_EQ(it.index, 8);
    EXPECT_STREQ(it.name, "");
    EXPECT_EQ(it.attributes, 0u);
    EXPECT_EQ(ticksOf(it.accessTime) | ticksOf(it.creationTime) | ticksOf(it.writeTime), 0u);
    EXPECT_EQ(it.compressedSize, 0);
    EXPECT_EQ(it.uncompressedSize, 0);
}

TEST_F(ArchiveReaderTest, IndexesOutsideTheArchiveAreBadArgs) {
    openWith(eightItems());
    ArchiveItem it;
    // 8 is one past the last item; the int32 extremes are refused as well.
    for (int32_t index : {-2, 8, 9, INT32_MIN, INT32_MAX})
        EXPECT_EQ(GetItem(reader, index, &it), ReaderBadArgs) << index;
    // UnzipItem takes no count query: -1 is refused there too, and no output file appears.
    for (int32_t index : {-1, -2, 8, INT32_MAX}) {
        EXPECT_EQ(UnzipItem(reader, index, folder.path("out.txt").c_str()), ReaderBadArgs) << index;
        EXPECT_FALSE(fileExists(folder.path("out.txt"))) << index;
    }
}

TEST_F(ArchiveReaderTest, DescribesNamesAndSizesFromTheDirectory) {
    std::vector<FixtureItem> items = eightItems();
    // Item 2 ("file2.txt", 174 bytes) is stored rather than deflated.
    items[2].method = 0;
    openWith(items);
    ZipBytes bytes;
    ASSERT_TRUE(bytes.load(archive));
    for (int32_t i = 0; i < 8; ++i) {
        ArchiveItem it = item(i);
        EXPECT_EQ(it.index, i);
        EXPECT_EQ(it.name, items[static_cast<size_t>(i)].name);
        EXPECT_EQ(it.uncompressedSize, static_cast<int32_t>(items[static_cast<size_t>(i)].data.size()));
        // Offset 20 of a central directory record holds the compressed size; the record must match
        // it.
        EXPECT_EQ(static_cast<uint32_t>(it.compressedSize), bytes.get32(bytes.centralHeader(i) + 20));
    }
    EXPECT_EQ(item(2).compressedSize, item(2).uncompressedSize);  // stored
    EXPECT_LT(item(3).compressedSize, item(3).uncompressedSize);  // deflated text
}

// External attributes mapped to the record's attributes. Windows items keep their low DOS bits and
// gain 0x80 and 0x01: 0x20 becomes 0x20 | 0x80 | 0x01 = 0xA1. Unix items take the mode from the
// high 16 bits: a file gives 0x80, a folder 0x90, mode 0444 adds 0x01, and in a Unix item the low
// DOS read-only bit 0x01 also gives 0x81.
TEST_F(ArchiveReaderTest, MapsExternalAttributesOfWindowsAndUnixArchives) {
    struct Case {
        const char* name;
        uint16_t madeBy;
        uint32_t external;
        uint32_t expected;
    } cases[] = {
        {"win-archive.txt", kMadeByWindows, 0x20, 0xA1},
        {"win-folder/", kMadeByWindows, 0x10, 0x91},
        {"win-plain.txt", kMadeByWindows, 0x00, 0x81},
        {"win-hidden.txt", kMadeByWindows, 0x22, 0xA3},
        {"win-system.txt", kMadeByWindows, 0x24, 0xA5},
        {"unix-0644.txt", kMadeByUnix, 0100644u << 16, 0x80},
        {"unix-0755/", kMadeByUnix, 040755u << 16, 0x90},
        {"unix-0444.txt", kMadeByUnix, 0100444u << 16, 0x81},
        {"unix-0755-dos-folder/", kMadeByUnix, 040755u << 16 | 0x10, 0x90},
        {"unix-0644-dos-readonly.txt", kMadeByUnix, 0100644u << 16 | 0x01, 0x81},
    };
    std::vector<FixtureItem> items;
    for (const Case& c : cases) {
        FixtureItem it = fileItem(c.name, "x");
        it.versionMadeBy = c.madeBy;
        it.externalAttributes = c.external;
        items.push_back(it);
    }
    openWith(items);
    for (int32_t i = 0; i < static_cast<int32_t>(items.size()); ++i)
        EXPECT_EQ(item(i).attributes, cases[i].expected) << cases[i].name;
}

TEST_F(ArchiveReaderTest, OutputFileIsCreatedWithTheItemsAttributes) {
    FixtureItem windows = fileItem("w.txt", "windows");  // 0x20 -> 0xA1
    FixtureItem unix = fileItem("u.txt", "unix");
    unix.versionMadeBy = kMadeByUnix;
    unix.externalAttributes = 0100644u << 16;  // -> 0x80
    openWith({windows, unix});
    ASSERT_EQ(UnzipItem(reader, 0, folder.path("w.txt").c_str()), ReaderOk);
    ASSERT_EQ(UnzipItem(reader, 1, folder.path("u.txt").c_str()), ReaderOk);
    // 0xA1 holds read-only and archive, and both reach the file on disk, while u.txt (0x80) is not
    // read-only.
    DWORD readOnlyArchive = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE;
    EXPECT_EQ(attributesOf(folder.path("w.txt")) & readOnlyArchive, readOnlyArchive);
    EXPECT_EQ(attributesOf(folder.path("u.txt")) & FILE_ATTRIBUTE_READONLY, 0u);
}

TEST_F(ArchiveReaderTest, DosStampBecomesAllThreeTimesAsUtcOnRecordAndFile) {
    // An item with no extra field: its DOS stamp fills all three times.
    openWith({fileItem("plain.txt", "no extended timestamp")});
    ArchiveItem it = item(0);
    EXPECT_EQ(ticksOf(it.writeTime), kDefaultStampTicks);
    EXPECT_EQ(ticksOf(it.accessTime), kDefaultStampTicks);
    EXPECT_EQ(ticksOf(it.creationTime), kDefaultStampTicks);

    // The same three times are set on the extracted file.
    ASSERT_EQ(UnzipItem(reader, 0, folder.path("plain.txt").c_str()), ReaderOk);
    FILETIME creation, access, write;
    ASSERT_TRUE(fileTimesOf(folder.path("plain.txt"), &creation, &access, &write));
    EXPECT_EQ(::ticksOf(creation), kDefaultStampTicks);
    EXPECT_EQ(::ticksOf(access), kDefaultStampTicks);
    EXPECT_EQ(::ticksOf(write), kDefaultStampTicks);
}

// The "UT" extra block: flag bit 0x01 means a write time, 0x02 an access time, 0x04 a creation
// time, stored as signed 32-bit seconds in that order for the bits set; a time whose slot is
// absent or cut short falls back to the DOS stamp. For flags 0x05, t1 is the write time and t2 the
// creation time; t3 = -1 shows the values are signed.
TEST_F(ArchiveReaderTest, ExtendedTimestampFromTheLocalExtraField) {
    const int32_t t1 = 1400603000;  // 2014-05-20 16:23:20
    const int32_t t2 = 1000000000;  // 2001-09-09 01:46:40
    const int32_t t3 = -1;          // 1969-12-31 23:59:59
    const uint64_t dos = kDefaultStampTicks;
    const uint64_t u1 = ::ticksOf(utcFileTime(2014, 5, 20, 16, 23, 20));
    const uint64_t u2 = ::ticksOf(utcFileTime(2001, 9, 9, 1, 46, 40));
    const uint64_t u3 = ::ticksOf(utcFileTime(1969, 12, 31, 23, 59, 59));
    // A block with only a write time, reused below.
    std::string ut1 = utBlock(0x01, {t1});
    struct Case {
        const char* what;
        std::string localExtra;
        std::string centralExtra;
        uint64_t write, access, creation;
    } cases[] = {
        {"flags 0x05: write then creation", utBlock(0x05, {t1, t2}), "", u1, dos, u2},
        {"flags 0x07: all three in order", utBlock(0x07, {t1, t2, t3}), "", u1, u2, u3},
        {"flags 0x02: access only", utBlock(0x02, {t3}), "", dos, u3, dos},
        {"after a 300-byte block", extraBlock("XY", std::string(300, '\x55')) + ut1, "", u1, dos, dos},
        {"truncated: only the write slot fits", utBlock(0x07, {t1}), "", u1, dos, dos},
        {"truncated inside the write slot", ut1.substr(0, ut1.size() - 2), "", dos, dos, dos},
        {"only the first UT block counts", utBlock(0x00, {}) + ut1, "", dos, dos, dos},
        {"central directory is not consulted", "", utBlock(0x07, {t1, t2, t3}), dos, dos, dos},
        {"4 bytes are too short", std::string("UT\x01\x00", 4), "", dos, dos, dos},
    };
    // One item per case, named t0.txt, t1.txt and so on by position.
    std::vector<FixtureItem> items;
    for (const Case& c : cases) {
        FixtureItem it = fileItem("t" + std::to_string(items.size()) + ".txt", "times");
        it.localExtra = c.localExtra;
        it.centralExtra = c.centralExtra;
        items.push_back(it);
    }
    openWith(items);
    for (int32_t i = 0; i < static_cast<int32_t>(items.size()); ++i) {
        ArchiveItem it = item(i);
        EXPECT_EQ(ticksOf(it.writeTime), cases[i].write) << cases[i].what;
        EXPECT_EQ(ticksOf(it.accessTime), cases[i].access) << cases[i].what;
        EXPECT_EQ(ticksOf(it.creationTime), cases[i].creation) << cases[i].what;
    }
    // The times reach the file: write and access on disk; Wine on Linux
    // keeps no settable creation time, so that one is checked at the seam.
    ASSERT_EQ(UnzipItem(reader, 0, folder.path("t0.txt").c_str()), ReaderOk);
    FILETIME creation, access, write;
    ASSERT_TRUE(fileTimesOf(folder.path("t0.txt"), &creation, &access, &write));
    EXPECT_EQ(::ticksOf(write), u1);
    EXPECT_EQ(::ticksOf(access), dos);

    // A second reader on the same archive, using the logging seam.
    SeamLog log;
    FileSeam seam = loggingSeam(&log);
    ArchiveReader* logged = nullptr;
    ASSERT_EQ(OpenArchive(archive.c_str(), &logged, seam), ReaderOk);
    ASSERT_EQ(UnzipItem(logged, 0, folder.path("t0-again.txt").c_str()), ReaderOk);
    EXPECT_EQ(CloseArchive(logged), ReaderOk);
    // One time-setting call for the one file extracted.
    ASSERT_EQ(log.times.size(), 1u);
    // Creation is t2 from the 0x05 block; access stays the DOS stamp.
    EXPECT_EQ(log.times[0].creation, u2);
    EXPECT_EQ(log.times[0].access, dos);
    EXPECT_EQ(log.times[0].write, u1);
}

// Names come out as UTF-8: as stored when marked UTF-8, read as GBK
// otherwise; bytes that are neither are refused rather than garbled.
TEST_F(ArchiveReaderTest, NamesAreReadAsUtf8OrGbk) {
    // Both spellings must come out as the same UTF-8 name, the GBK one converted.
    std::string hundredUtf8, hundredGbk;  // 300 bytes of UTF-8, 200 of GBK
    for (int i = 0; i < 100; ++i) {
        hundredUtf8 += u8"文";
        hundredGbk += "文";
    }
    struct Case {
        FixtureItem item;
        bool described;
        std::string name;  // UTF-8, as the record must hold it
    } cases[] = {
        {utf8Item(folderItem(u8"中文目录/")), true, u8"中文目录/"},
        {utf8Item(fileItem(u8"中文目录/说明.txt", "x")), true, u8"中文目录/说明.txt"},
        {utf8Item(fileItem("plain.txt", "x")), true, "plain.txt"},
        {utf8Item(fileItem(hundredUtf8, "x")), true, hundredUtf8},
        {fileItem(hundredGbk, "x"), true, hundredUtf8},
        {fileItem("中文目录/说明.txt", "x"), true, u8"中文目录/说明.txt"},  // GBK, unmarked
        {fileItem("\x81\x5C.txt", "x"), true, u8"\u4e57.txt"},              // a GBK trail byte 5C
        {utf8Item(fileItem(u8"S\u00f8ren.txt", "x")), true, u8"S\u00f8ren.txt"},
        {utf8Item(fileItem(u8"smile\U0001F600.txt", "x")), true, u8"smile\U0001F600.txt"},
        {utf8Item(fileItem("bad\xff\xfe.txt", "x")), false, ""},     // not UTF-8
        {utf8Item(fileItem("\xed\xa0\x80.txt", "x")), false, ""},   // a surrogate in UTF-8
        {fileItem(u8"未标记.txt", "x"), false, ""},                  // unmarked UTF-8 is not GBK
    };
    std::vector<FixtureItem> items;
    for (const Case& c : cases) items.push_back(c.item);
    openWith(items);
    for (int32_t i = 0; i < static_cast<int32_t>(items.size()); ++i) {
        SCOPED_TRACE(i);
        ArchiveItem it;
        // Names that are not valid UTF-8 when marked, or not valid GBK when unmarked, make GetItem
        // answer ReaderCorrupt. The \x81\x5C pair is one GBK character whose trail byte equals a
        // backslash; it is not split there.
        ReaderResult result = GetItem(reader, i, &it);
        EXPECT_EQ(result, cases[i].described ? ReaderOk : ReaderCorrupt);
        if (result == ReaderOk) {
            EXPECT_EQ(it.name, cases[i].name);
        }
    }
}

TEST_F(ArchiveReaderTest, DirectoryHoldingMoreThanTheEndRecordCountsIsCorrupt) {
    std::vector<FixtureItem> items = eightItems();
    openWith(items, [](ZipBytes& b) {
        // With no comment, the end record fills the last 22 bytes; its fields at offsets 8 and 10
        // are the entry counts for this disk and in total.
        size_t end = b.bytes.size() - 22;
        b.put16(end + 8, 7);  // entries on this disk
        b.put16(end + 10, 7);  // entries in all
    });
    ArchiveItem it;
    // The count query answers the end record's 7, not the 8 records present.
    EXPECT_EQ(item(-1).index, 7);
    for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(item(i).name, items[static_cast<size_t>(i)].name);
    // The last counted record does not close the directory.
    EXPECT_EQ(GetItem(reader, 6, &it), ReaderCorrupt);
    EXPECT_EQ(CloseArchive(reader), ReaderOk);
    reader = nullptr;

    // No entries counted while the directory holds some: no reader at all.
    ASSERT_TRUE(writePatchedZip(archive, items, [](ZipBytes& b) {
        size_t end = b.bytes.size() - 22;
        b.put16(end + 8, 0);
        b.put16(end + 10, 0);
    }));
    ArchiveReader* r = reinterpret_cast<ArchiveReader*>(1);
    EXPECT_EQ(OpenArchive(archive.c_str(), &r), ReaderCorrupt);
    EXPECT_EQ(r, nullptr);

    // A sound archive with a comment closes its directory too.
    openWith(items, [](ZipBytes& b) {
        const std::string comment = "made for the tests";
        // The comment length sits in the end record's last two bytes. With the comment appended,
        // the end record is no longer the file's last 22 bytes, and the reader must still find it.
        b.put16(b.bytes.size() - 2, static_cast<uint32_t>(comment.size()));
        b.bytes.insert(b.bytes.end(), comment.begin(), comment.end());
    });
    EXPECT_EQ(item(7).name, items[7].name);
}

// Info-ZIP's zip -fz leaves the directory's offset (or every field) of the
// classic end record to the ZIP64 end record, even for a small archive.
TEST_F(ArchiveReaderTest, Zip64EndRecordGivesTheDirectorysPlaceSizeAndCount) {
    const std::vector<FixtureItem> items = eightItems();
    // Each pass rewrites the archive, so its reader is closed and cleared at the end of the pass.
    for (Zip64Deferral deferral : {Zip64Deferral::OffsetOnly, Zip64Deferral::AllFields}) {
        SCOPED_TRACE(static_cast<int>(deferral));
        openWith(items, [deferral](ZipBytes& b) { deferToZip64EndRecord(b, deferral); });
        EXPECT_EQ(item(-1).index, 8);
        for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(item(i).name, items[static_cast<size_t>(i)].name);
        const std::string target = folder.path("file7.out");
        ASSERT_EQ(UnzipItem(reader, 7, target.c_str()), ReaderOk);
        std::string data;
        ASSERT_TRUE(readWholeFile(target, &data));
        EXPECT_EQ(data, items[7].data);
        EXPECT_EQ(CloseArchive(reader), ReaderOk);
        reader = nullptr;
    }
}

TEST_F(ArchiveReaderTest, Zip64EndRecordCountingFewerThanTheDirectoryHoldsIsCorrupt) {
    const std::vector<FixtureItem> items = eightItems();
    // The ZIP64 end record counts 7 of the 8 records.
    openWith(items, [](ZipBytes& b) { deferToZip64EndRecord(b, Zip64Deferral::AllFields, 7); });
    ArchiveItem it;
    EXPECT_EQ(item(-1).index, 7);
    EXPECT_EQ(item(5).name, items[5].name);
    // The last counted record does not close the directory.
    EXPECT_EQ(GetItem(reader, 6, &it), ReaderCorrupt);
}

// --- positioning and the cached record ---------------------------------------------

TEST_F(ArchiveReaderTest, GoingBackRestartsAtTheFirstEntry) {
    std::vector<FixtureItem> items = eightItems();
    openWith(items);
    // Indexes jump back and forth (5 then 2, 7 then 0) and repeat (0, 0); each must still describe
    // the right item.
    for (int32_t i : {5, 2, 7, 0, 0, 6, 1})
        EXPECT_EQ(item(i).name, items[static_cast<size_t>(i)].name) << i;
    // Extraction from 7 down to 1 moves backwards each time and must still give each item's data.
    for (int32_t i = 7; i >= 1; --i) {
        std::string out = folder.path("out" + std::to_string(i));
        ASSERT_EQ(UnzipItem(reader, i, out.c_str()), ReaderOk) << i;
        std::string data;
        ASSERT_TRUE(readWholeFile(out, &data));
        EXPECT_EQ(data, items[static_cast<size_t>(i)].data) << i;
    }
}

TEST_F(ArchiveReaderTest, RepeatedIndexIsAnsweredFromTheCachedRecord) {
    ASSERT_TRUE(writeZip(archive, eightItems()));
    // Reads go through the logging seam, so the count of reads shows whether the archive was
    // touched.
    SeamLog log;
    FileSeam seam = loggingSeam(&log);
    ArchiveReader* r = nullptr;
    ASSERT_EQ(OpenArchive(archive.c_str(), &r, seam), ReaderOk);
    ArchiveItem first, again;
    ASSERT_EQ(GetItem(r, 4, &first), ReaderOk);
    int readsBefore = log.reads;
    EXPECT_GT(readsBefore, 0);
    ASSERT_EQ(GetItem(r, 4, &again), ReaderOk);
    // No read for the same index again, and the record is byte for byte the same.
    EXPECT_EQ(log.reads, readsBefore);
    EXPECT_EQ(std::memcmp(&first, &again, sizeof first), 0);
    ASSERT_EQ(GetItem(r, 5, &again), ReaderOk);
    // A different index reads the archive again.
    EXPECT_GT(log.reads, readsBefore);
    EXPECT_EQ(CloseArchive(r), ReaderOk);
}

TEST_F(ArchiveReaderTest, DataIsCopiedInPiecesOf16384Bytes) {
    std::string big = sampleText(40000);
    ASSERT_TRUE(writeZip(archive, {fileItem("big.txt", big)}));
    SeamLog log;
    FileSeam seam = loggingSeam(&log);
    ArchiveReader* r = nullptr;
    ASSERT_EQ(OpenArchive(archive.c_str(), &r, seam), ReaderOk);
    ASSERT_EQ(UnzipItem(r, 0, folder.path("big.txt").c_str()), ReaderOk);
    EXPECT_EQ(CloseArchive(r), ReaderOk);
    // 40000 bytes arrive as 16384 + 16384 + 7232.
    EXPECT_EQ(log.writes, (std::vector<uint32_t>{16384, 16384, 40000 - 2 * 16384}));
    std::string data;
    ASSERT_TRUE(readWholeFile(folder.path("big.txt"), &data));
    EXPECT_EQ(data, big);
}

// --- damaged archives ----------------------------------------------------------------

TEST_F(ArchiveReaderTest, ItemThatCannotBeDescribedIsCorrupt) {
    // Each patch damages item 2, given its local header and directory record.
    auto method = [](uint32_t m) {
        // Changes the method in both headers, so they still agree and only the method is wrong.
        return [m](ZipBytes& b, size_t local, size_t central) {
            b.put16(local + local::kMethod, m);
            b.put16(central + central::kMethod, m);
        };
    };
    struct Case {
        const char* what;
        std::function<void(ZipBytes&, size_t, size_t)> patch;
    } cases[] = {
        {"local signature", [](ZipBytes& b, size_t h, size_t) { b.put32(h, 0x04034b51); }},
        {"local method differs from the directory",
         [](ZipBytes& b, size_t h, size_t) { b.put16(h + local::kMethod, 0); }},
        {"local CRC-32 differs",
         [](ZipBytes& b, size_t h, size_t) { b.put32(h + local::kCrc, b.get32(h + local::kCrc) ^ 1); }},
        {"local compressed size differs",
         [](ZipBytes& b, size_t h, size_t) { b.put32(h + local::kCompressedSize, b.get32(h + local::kCompressedSize) + 1); }},
        {"local uncompressed size differs",
         [](ZipBytes& b, size_t h, size_t) { b.put32(h + local::kUncompressedSize, b.get32(h + local::kUncompressedSize) + 1); }},
        {"local name length differs",
         [](ZipBytes& b, size_t h, size_t) { b.put16(h + local::kNameLength, b.get16(h + local::kNameLength) + 1); }},
        // 12 (bzip2) passes minizip's own header check, which would copy it raw.
        {"method 1", method(1)},
        {"method 12", method(12)},
        {"method 95 (XZ)", method(95)},
        {"method 99", method(99)},
    };
    // The same faults in a deflated item (minizip checks its local header)
    // and in an LZMA one (the reader checks it).
    std::vector<FixtureItem> deflated = eightItems(), lzma = eightItems();
    // Item 2 replaced by an LZMA item of 3000 bytes, so each fault is tried on both kinds of item.
    lzma[2] = lzmaItem(lzma[2].name, sampleText(3000, 2));
    for (const Case& c : cases) for (const auto* items : {&deflated, &lzma}) {
        SCOPED_TRACE(c.what);
        SCOPED_TRACE(items == &lzma ? "LZMA item" : "deflated item");
        // A fresh archive per case, damaged in item 2 only; the reader is closed at the end of
        // each pass before the next rewrite.
        openWith(*items, [&](ZipBytes& b) { c.patch(b, b.localHeader(2), b.centralHeader(2)); });
        ArchiveItem it;
        // Both describing and extracting fail, and no output file is created.
        EXPECT_EQ(GetItem(reader, 2, &it), ReaderCorrupt);
        EXPECT_EQ(UnzipItem(reader, 2, folder.path("two.txt").c_str()), ReaderCorrupt);
        EXPECT_FALSE(fileExists(folder.path("two.txt")));
        // Its neighbours 1 and 3 stay readable.
        EXPECT_EQ(item(1).name, (*items)[1].name);
        EXPECT_EQ(item(3).name, (*items)[3].name);
        EXPECT_EQ(CloseArchive(reader), ReaderOk);
        reader = nullptr;
    }
}

TEST_F(ArchiveReaderTest, DataDescriptorFlagExcusesLocalCrcAndSizes) {
    std::vector<FixtureItem> items = eightItems();
    items[3] = lzmaItem(items[3].name, sampleText(2000, 3));
    openWith(items, [](ZipBytes& b) {
        size_t h = b.localHeader(2);
        // Flag bit 0x08 says the CRC and sizes follow the data, so zeros in the local header are
        // accepted. Extraction must still give the right content for the deflated item 2 and the
        // LZMA item 3.
        b.put16(h + local::kFlags, b.get16(h + local::kFlags) | 0x08);
        b.put32(h + local::kCrc, 0);
        b.put32(h + local::kCompressedSize, 0);
        b.put32(h + local::kUncompressedSize, 0);
        h = b.localHeader(3);
        b.put16(h + local::kFlags, b.get16(h + local::kFlags) | 0x08);
        b.put32(h + local::kCrc, 0);
        b.put32(h + local::kCompressedSize, 0);
        b.put32(h + local::kUncompressedSize, 0);
    });
    ASSERT_EQ(UnzipItem(reader, 2, folder.path("two.txt").c_str()), ReaderOk);
    ASSERT_EQ(UnzipItem(reader, 3, folder.path("three.txt").c_str()), ReaderOk);
    std::string data;
    ASSERT_TRUE(readWholeFile(folder.path("two.txt"), &data));
    EXPECT_EQ(data, items[2].data);
    ASSERT_TRUE(readWholeFile(folder.path("three.txt"), &data));
    EXPECT_EQ(data, sampleText(2000, 3));
}

TEST_F(ArchiveReaderTest, DamagedDirectoryRecordStopsTheItemsFromThere) {
    std::vector<FixtureItem> items = eightItems();
    // Record 3 gets a wrong signature. The end record still counts 8, records 0 to 2 stay
    // readable, and 3 to 7 are corrupt.
    openWith(items, [](ZipBytes& b) { b.put32(b.centralHeader(3), 0x02014b55); });
    ArchiveItem it;
    EXPECT_EQ(item(-1).index, 8);
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(item(i).name, items[static_cast<size_t>(i)].name);
    for (int32_t i = 3; i < 8; ++i) EXPECT_EQ(GetItem(reader, i, &it), ReaderCorrupt) << i;
    EXPECT_EQ(UnzipItem(reader, 3, folder.path("three").c_str()), ReaderCorrupt);
    EXPECT_EQ(item(1).name, items[1].name);  // still readable after the failures
}

TEST_F(ArchiveReaderTest, UnreadableLocalExtraFieldIsReadFailed) {
    std::vector<FixtureItem> items = eightItems();
    // The last item's extra field would run 65535 bytes past a small file.
    openWith(items, [](ZipBytes& b) { b.put16(b.localHeader(7) + local::kExtraLength, 0xFFFF); });
    ArchiveItem it;
    // A read past the end of the file is ReaderReadFailed, not ReaderCorrupt, for both calls.
    EXPECT_EQ(GetItem(reader, 7, &it), ReaderReadFailed);
    EXPECT_EQ(UnzipItem(reader, 7, folder.path("seven.txt").c_str()), ReaderReadFailed);
    EXPECT_EQ(item(6).name, items[6].name);
}

// The limit counts UTF-16 units, as Windows counts a path: 259 Chinese
// characters fit (777 bytes of UTF-8), as do 129 characters beyond the
// basic plane (two units each) and one more unit.
TEST_F(ArchiveReaderTest, NamesOf260UnitsOrMoreAreRefused) {
    std::string longest(259, 'n'), chinese, chineseGbk, astral;
    for (int i = 0; i < 259; ++i) chinese += u8"文", chineseGbk += "文";
    for (int i = 0; i < 129; ++i) astral += u8"\U0001F600";
    // Items 1, 2, 5 and 7 reach 260 units: 260 and 400 'n', 260 Chinese characters, and 129 astral
    // characters (258 units) plus "nn".
    openWith({fileItem(longest, "fits"), fileItem(std::string(260, 'n'), "too long"),
              fileItem(std::string(400, 'n'), "far too long"), utf8Item(fileItem(chinese, "fits")),
              fileItem(chineseGbk, "fits"), utf8Item(fileItem(chinese + u8"文", "too long")),
              utf8Item(fileItem(astral + "n", "fits")), utf8Item(fileItem(astral + "nn", "too long"))});
    EXPECT_EQ(item(0).name, longest);
    EXPECT_EQ(item(3).name, chinese);
    EXPECT_EQ(item(4).name, chinese);
    EXPECT_EQ(item(6).name, astral + "n");
    ArchiveItem it;
    for (int32_t refused : {1, 2, 5, 7}) EXPECT_EQ(GetItem(reader, refused, &it), ReaderCorrupt) << refused;
}

TEST_F(ArchiveReaderTest, DamagedDeflateDataFailsAndLeavesThePartialFile) {
    // Two byte-aligned halves: the first inflates, then a block of the
    // invalid type 3 follows.
    std::string data = sampleText(60000);
    z_stream z = {};
    // Raw deflate (-MAX_WBITS gives no zlib header or trailer), as zip items carry it.
    deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    std::string compressed(deflateBound(&z, 60000), '\0');
    z.next_in = reinterpret_cast<Bytef*>(&data[0]);
    z.avail_in = 40000;
    z.next_out = reinterpret_cast<Bytef*>(&compressed[0]);
    z.avail_out = static_cast<uInt>(compressed.size());
    // Z_FULL_FLUSH compresses the first 40000 bytes and ends on a byte boundary, so the appended
    // bytes start a new block header.
    deflate(&z, Z_FULL_FLUSH);
    compressed.resize(z.total_out);
    deflateEnd(&z);
    // 0x07 sets the final-block bit and the two block-type bits, type 3.
    compressed += std::string("\x07\x00\x00\x00", 4);
    FixtureItem broken;
    broken.name = "broken.txt";
    broken.data = compressed;
    // The bytes go in as the item's compressed data, declaring all 60000 bytes and the CRC of the
    // whole text.
    broken.raw = true;
    broken.rawSize = static_cast<uint32_t>(data.size());
    broken.rawCrc = crcOf(data);
    openWith({broken});

    // Inflating fails at the bad block: ReaderWriteFailed, with the file kept and holding a true
    // prefix of the text.
    EXPECT_EQ(UnzipItem(reader, 0, folder.path("broken.txt").c_str()), ReaderWriteFailed);
    std::string partial;
    ASSERT_TRUE(readWholeFile(folder.path("broken.txt"), &partial));
    EXPECT_GT(partial.size(), 0u);
    EXPECT_LT(partial.size(), data.size());
    EXPECT_EQ(partial, data.substr(0, partial.size()));
}

TEST_F(ArchiveReaderTest, WrongCrcOfAFullyReadItemIsAFailedItem) {
    std::string stored = sampleText(5000, 1), deflated = sampleText(5000, 2);
    FixtureItem a = fileItem("stored.txt", stored);
    a.method = 0;
    FixtureItem b = fileItem("deflated.txt", deflated);
    openWith({a, b}, [](ZipBytes& z) {
        for (int i = 0; i < 2; ++i) {
            // One bit flipped, written to both headers so they agree and the record stays sound.
            uint32_t wrong = z.get32(z.centralHeader(i) + central::kCrc) ^ 0x00800000;
            z.put32(z.localHeader(i) + local::kCrc, wrong);
            z.put32(z.centralHeader(i) + central::kCrc, wrong);
        }
    });
    for (int32_t i = 0; i < 2; ++i) {
        std::string out = folder.path("out" + std::to_string(i));
        EXPECT_EQ(item(i).index, i);  // the record itself is sound
        // The whole data is written before the CRC check fails, for stored and deflated alike.
        EXPECT_EQ(UnzipItem(reader, i, out.c_str()), ReaderWriteFailed) << i;
        std::string data;
        ASSERT_TRUE(readWholeFile(out, &data));
        EXPECT_EQ(data, i == 0 ? stored : deflated);  // left in place
    }
}

TEST_F(ArchiveReaderTest, StreamEndingBeforeTheDeclaredSizeIsAFailedItem) {
    std::string data = "the stream ends here";
    FixtureItem shortItem;
    shortItem.name = "short.txt";
    shortItem.data = rawDeflate(data);
    shortItem.raw = true;
    // Declares 10 bytes more than the stream produces, with the correct CRC of what it holds.
    shortItem.rawSize = static_cast<uint32_t>(data.size()) + 10;
    shortItem.rawCrc = crcOf(data);
    openWith({shortItem});
    EXPECT_EQ(UnzipItem(reader, 0, folder.path("short.txt").c_str()), ReaderWriteFailed);
}

// --- LZMA items ------------------------------------------------------------------

// Bytes that LZMA cannot shrink: whole input pieces of the decoder go by
// without a match.
std::string noiseOf(size_t size, uint32_t seed) {
    // Bytes from a linear congruential step, bits 16 to 23 of each state: the same size and seed
    // give the same bytes, so expected contents can be rebuilt.
    std::string bytes(size, '\0');
    for (char& c : bytes) {
        seed = seed * 1103515245u + 12345u;
        c = static_cast<char>(seed >> 16);
    }
    return bytes;
}

TEST_F(ArchiveReaderTest, LzmaItemsAreDecodedWhole) {
    struct Case {
        const char* what;
        std::string data;
        bool endMarker;
        uint32_t dictionary;
    } cases[] = {
        {"empty", "", false, 1u << 16},
        {"empty, end marker", "", true, 1u << 16},
        {"one byte", "x", false, 1u << 16},
        {"text, no end marker", sampleText(70000, 1), false, 1u << 16},
        {"text, end marker", sampleText(70000, 2), true, 1u << 16},
        // The smallest dictionary: the decoder's window wraps many times,
        // with matches reaching across the wrap.
        {"text through a 4 KB dictionary", sampleText(300000, 3), false, 4096},
        {"text through a 4 KB dictionary, end marker", sampleText(300000, 4), true, 4096},
        // More compressed bytes than one input piece of 64 KB.
        {"noise", noiseOf(200000, 5), false, 1u << 20},
    };
    std::vector<FixtureItem> items;
    // endMarker and dictionary go to the encoder through lzmaItem.
    for (const Case& c : cases) items.push_back(lzmaItem(std::string(c.what) + ".bin", c.data, c.endMarker, c.dictionary));
    openWith(items);
    for (int32_t i = 0; i < static_cast<int32_t>(items.size()); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(items[static_cast<size_t>(i)].data.empty());  // the encoder made the item
        EXPECT_EQ(item(i).uncompressedSize, static_cast<int32_t>(c.data.size()));
        std::string out = folder.path("out" + std::to_string(i));
        ASSERT_EQ(UnzipItem(reader, i, out.c_str()), ReaderOk);
        std::string data;
        ASSERT_TRUE(readWholeFile(out, &data));
        // Compared with == so that a failure prints sizes, not up to 300000 bytes.
        EXPECT_TRUE(data == c.data) << data.size() << " bytes instead of " << c.data.size();
    }
}

TEST_F(ArchiveReaderTest, MixedMethodsInOneArchive) {
    FixtureItem stored = fileItem("stored.txt", sampleText(5000, 1));
    stored.method = 0;
    std::vector<FixtureItem> items = {folderItem("docs/"), stored, fileItem("docs/deflated.txt", sampleText(9000, 2)),
                                      lzmaItem("docs/lzma.txt", sampleText(12000, 3)),
                                      fileItem("deflated2.txt", sampleText(800, 4)),
                                      lzmaItem("lzma2.bin", noiseOf(3000, 5), true)};
    // Expected contents by item index; index 0, the folder, is never extracted.
    const std::string contents[] = {"", stored.data, sampleText(9000, 2), sampleText(12000, 3), sampleText(800, 4),
                                    noiseOf(3000, 5)};
    openWith(items);
    // Forward, then back again (the reader restarts at the first entry).
    int runs = 0;
    // 3, 1 and 5 after 5 move backwards.
    for (int32_t i : {1, 2, 3, 4, 5, 3, 1, 5}) {
        SCOPED_TRACE(i);
        std::string out = folder.path("out" + std::to_string(++runs));
        ASSERT_EQ(UnzipItem(reader, i, out.c_str()), ReaderOk);
        std::string data;
        ASSERT_TRUE(readWholeFile(out, &data));
        EXPECT_TRUE(data == contents[i]);
    }
}

TEST_F(ArchiveReaderTest, DamagedLzmaDataFailsTheItem) {
    // Each patch damages the LZMA item 1 (its data starts at `d`, with the
    // properties at d + 4); items 0 and 2 stay readable.
    using Patch = std::function<void(ZipBytes&, size_t local, size_t central, size_t d)>;
    // Adds the given amounts to the compressed and uncompressed sizes in both the local header and
    // the central record, at the given central offsets, so the headers still agree.
    auto bothSizes = [](size_t compressedAt, size_t sizeAt, int64_t compressedBy, int64_t sizeBy) {
        return [=](ZipBytes& b, size_t h, size_t c, size_t) {
            b.put32(h + local::kCompressedSize, static_cast<uint32_t>(b.get32(h + local::kCompressedSize) + compressedBy));
            b.put32(c + compressedAt, static_cast<uint32_t>(b.get32(c + compressedAt) + compressedBy));
            b.put32(h + local::kUncompressedSize, static_cast<uint32_t>(b.get32(h + local::kUncompressedSize) + sizeBy));
            b.put32(c + sizeAt, static_cast<uint32_t>(b.get32(c + sizeAt) + sizeBy));
        };
    };
    // Offsets of the two sizes in a central directory record.
    constexpr size_t kCentralCompressedSize = 20, kCentralUncompressedSize = 24;
    auto sizes = [&](int64_t compressedBy, int64_t sizeBy) {
        return bothSizes(kCentralCompressedSize, kCentralUncompressedSize, compressedBy, sizeBy);
    };
    // In the item data, d + 2 holds the properties size and d + 5 the dictionary size; d + 9 is
    // the first byte of the coded stream. 225 is one past the largest properties byte, (4 * 5 + 4)
    // * 9 + 8 = 224.
    struct Case {
        const char* what;
        bool endMarker;
        Patch patch;
    } cases[] = {
        {"bytes changed in the stream", false,
         [](ZipBytes& b, size_t, size_t, size_t d) { for (size_t k = 400; k < 440; ++k) b.bytes[d + k] ^= 0x5A; }},
        {"bytes changed in the stream, end marker", true,
         [](ZipBytes& b, size_t, size_t, size_t d) { for (size_t k = 400; k < 440; ++k) b.bytes[d + k] ^= 0x5A; }},
        {"the first stream byte is not 0", false, [](ZipBytes& b, size_t, size_t, size_t d) { b.bytes[d + 9] = 1; }},
        {"properties of 4 bytes", false, [](ZipBytes& b, size_t, size_t, size_t d) { b.put16(d + 2, 4); }},
        {"lc, lp and pb past their range", false, [](ZipBytes& b, size_t, size_t, size_t d) { b.bytes[d + 4] = 225; }},
        {"the stream cut short", false, sizes(-200, 0)},
        {"the stream cut short, end marker", true, sizes(-200, 0)},
        {"only part of the header", false,
         [](ZipBytes& b, size_t h, size_t c, size_t) {
             b.put32(h + local::kCompressedSize, 4);
             b.put32(c + kCentralCompressedSize, 4);
         }},
        {"a size past the stream's end", false, sizes(0, 10)},
        {"a size past the end marker", true, sizes(0, 10)},
        {"a size before the stream's end", false, sizes(0, -10)},
        {"a size before the end marker", true, sizes(0, -10)},
        {"a wrong CRC-32", false,
         [](ZipBytes& b, size_t h, size_t c, size_t) {
             b.put32(h + local::kCrc, b.get32(h + local::kCrc) ^ 0x8000);
             b.put32(c + central::kCrc, b.get32(c + central::kCrc) ^ 0x8000);
         }},
        // A dictionary of 4 GB and a size of 100 MB: 100 MB would be
        // allocated before a single byte is decoded.
        {"a dictionary past 64 MB", false,
         [&](ZipBytes& b, size_t h, size_t c, size_t d) {
             // 0xFFFFFFFF as the dictionary size, with the declared size raised by 100 << 20 =
             // 104857600 bytes.
             b.put32(d + 5, 0xFFFFFFFF);
             sizes(0, 100 << 20)(b, h, c, d);
         }},
        {"encrypted (flag bit 0)", false,
         [](ZipBytes& b, size_t h, size_t c, size_t) {
             b.put16(h + local::kFlags, b.get16(h + local::kFlags) | 1);
             // Offset 8 of the central record is the general purpose flags; bit 0 is set in both
             // headers.
             b.put16(c + 8, b.get16(c + 8) | 1);
         }},
    };
    const std::string data = sampleText(60000, 7);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<FixtureItem> items = {fileItem("a.txt", "before"), lzmaItem("b.txt", data, c.endMarker),
                                          lzmaItem("c.txt", "after")};
        // A fresh archive per case, damaged only in item 1.
        openWith(items, [&](ZipBytes& b) { c.patch(b, b.localHeader(1), b.centralHeader(1), b.dataStart(1)); });
        EXPECT_EQ(item(1).name, std::string("b.txt"));  // the records are sound
        // The case's position, so each case writes to its own output names.
        const std::string run = std::to_string(&c - cases);
        std::string out = folder.path("b" + run + ".txt");
        // Every damage fails extraction with ReaderWriteFailed, not ReaderCorrupt, while the
        // records stay describable.
        EXPECT_EQ(UnzipItem(reader, 1, out.c_str()), ReaderWriteFailed);
        std::string partial;
        ASSERT_TRUE(readWholeFile(out, &partial));  // left as far as it got
        // Never more than the largest declared size, 10 bytes past the data.
        EXPECT_LE(partial.size(), data.size() + 10);
        // Items 0 and 2 still extract after the failure.
        for (int32_t i : {0, 2})
            EXPECT_EQ(UnzipItem(reader, i, folder.path("other" + run + std::to_string(i)).c_str()), ReaderOk) << i;
        EXPECT_EQ(CloseArchive(reader), ReaderOk);
        reader = nullptr;
    }
}

// --- output files and folders -------------------------------------------------------

TEST_F(ArchiveReaderTest, ExistingFileHeldOpenIsNoFile) {
    openWith(eightItems());
    std::string busy = folder.path("busy.txt");
    ASSERT_TRUE(writeWholeFile(busy, "old contents"));
    // Opened with no sharing, so the reader cannot open it for writing: ReaderNoFile, and the old
    // contents stay untouched.
    HANDLE holder = CreateFileW(WideText(busy.c_str()), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    EXPECT_EQ(UnzipItem(reader, 1, busy.c_str()), ReaderNoFile);
    CloseHandle(holder);
    std::string data;
    ASSERT_TRUE(readWholeFile(busy, &data));
    EXPECT_EQ(data, "old contents");
}

TEST_F(ArchiveReaderTest, ExistingReadOnlyFileIsNoFile) {
    openWith(eightItems());
    // Wine run by root lets a write through regardless, which the probe
    // below detects.
    std::string data;
    std::string locked = folder.path("locked.txt");
    ASSERT_TRUE(writeWholeFile(locked, "old contents"));
    ASSERT_TRUE(SetFileAttributesW(WideText(locked.c_str()), FILE_ATTRIBUTE_READONLY));
    // A probe write-open: if it succeeds, the platform ignores the read-only bit and the case
    // cannot be tested.
    HANDLE probe = CreateFileW(WideText(locked.c_str()), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (probe != INVALID_HANDLE_VALUE) {
        CloseHandle(probe);
        GTEST_SKIP() << "this platform does not enforce read-only files (Wine run as root)";
    }
    EXPECT_EQ(UnzipItem(reader, 1, locked.c_str()), ReaderNoFile);
    ASSERT_TRUE(readWholeFile(locked, &data));
    EXPECT_EQ(data, "old contents");
}

TEST_F(ArchiveReaderTest, AbsoluteTargetGetsNoFoldersCreated) {
    openWith(eightItems());
    // An absolute target in folders that do not exist: ReaderNoFile, and no folder is made.
    EXPECT_EQ(UnzipItem(reader, 1, folder.path("new\\sub\\one.txt").c_str()), ReaderNoFile);
    EXPECT_FALSE(folderExists(folder.path("new")));
}

TEST_F(ArchiveReaderTest, RelativeTargetGetsItsFoldersUnderTheBaseFolder) {
    // Relative targets are taken from the current folder, here the test folder.
    CurrentFolder inside(folder.root());
    std::vector<FixtureItem> items = eightItems();
    openWith(items);
    // Missing folders of a relative target are created, with '/' or '\' as separator.
    ASSERT_EQ(UnzipItem(reader, 1, "x/y/z.txt"), ReaderOk);
    EXPECT_TRUE(folderExists(folder.path("x")));
    EXPECT_TRUE(folderExists(folder.path("x\\y")));
    std::string data;
    ASSERT_TRUE(readWholeFile(folder.path("x\\y\\z.txt"), &data));
    EXPECT_EQ(data, items[1].data);
    ASSERT_EQ(UnzipItem(reader, 2, "p\\q\\r.txt"), ReaderOk);
    EXPECT_TRUE(fileExists(folder.path("p\\q\\r.txt")));
}

TEST_F(ArchiveReaderTest, TargetClimbingWithDotDotGetsNoFoldersCreated) {
    CurrentFolder inside(folder.root());
    openWith(eightItems());
    // Any ".." step is refused before a folder is made, even when the path would end back inside;
    // "a../" is refused too, and no a, a.., b or c folder appears.
    for (const char* target : {"a/../b/f.txt", "a\\..\\b\\f.txt", "a/b/../../c/f.txt", "a../b/f.txt"}) {
        EXPECT_EQ(UnzipItem(reader, 1, target), ReaderNoFile) << target;
        for (const char* name : {"a", "a..", "b", "c"})
            EXPECT_FALSE(folderExists(folder.path(name))) << target;
    }
}

TEST_F(ArchiveReaderTest, NamesWindowsCannotHoldMakeNoFile) {
    // Reserved device names (NUL, COM1, AUX, and CON as a folder), a trailing dot or space, a
    // colon and a question mark.
    const char* names[] = {"NUL", "com1.txt", "sub/", "aux.dat", "name.", "name ", "a:b", "what?"};
    std::vector<FixtureItem> items;
    for (const char* name : names) items.push_back(fileItem(name, "x"));
    items[2] = folderItem("CON/");
    openWith(items);
    CurrentFolder inside(folder.root());
    for (int32_t i = 0; i < static_cast<int32_t>(items.size()); ++i) {
        SCOPED_TRACE(items[static_cast<size_t>(i)].name);
        // The targets are plain names, so each refusal comes from the item's own name; nothing but
        // the archive is left in the folder.
        EXPECT_EQ(UnzipItem(reader, i, folder.path("out" + std::to_string(i)).c_str()), ReaderNoFile);
        EXPECT_FALSE(fileExists(folder.path("out" + std::to_string(i))));
    }
    EXPECT_TRUE(listTree(folder.wideRoot(), folder.wideRoot() + L"\\fixture.zip").empty());
}

TEST_F(ArchiveReaderTest, FolderItemIsCreatedUnderTheBaseFolder) {
    CurrentFolder inside(folder.root());
    openWith({folderItem("one/two/three/"), folderItem("single/")});
    // A folder item creates its own path under the current folder, every level of it; the target,
    // even null, is not used.
    ASSERT_EQ(UnzipItem(reader, 0, "ignored-target"), ReaderOk);
    EXPECT_TRUE(folderExists(folder.path("one\\two\\three")));
    EXPECT_FALSE(fileExists(folder.path("ignored-target")));
    ASSERT_EQ(UnzipItem(reader, 1, nullptr), ReaderOk);
    EXPECT_TRUE(folderExists(folder.path("single")));
}

TEST_F(ArchiveReaderTest, FolderItemThatWouldLeaveTheBaseFolderIsRefused) {
    // Escapes would land in `parent`, so the checks look there.
    TestFolder parent;
    std::string base = parent.path("base");
    ASSERT_TRUE(CreateDirectoryW(WideText(base.c_str()), nullptr));
    CurrentFolder inside(base);
    openWith({folderItem("../escaped/"), folderItem("a/../../escaped2/"), folderItem("..\\escaped3\\")});
    // Folder items that climb out answer ReaderCorrupt, where a file target with ".." answered
    // ReaderNoFile; "a/../../" is caught before "a" is made.
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(UnzipItem(reader, i, "t"), ReaderCorrupt) << i;
    for (const char* name : {"escaped", "escaped2", "escaped3"})
        EXPECT_FALSE(folderExists(parent.path(name))) << name;
    EXPECT_FALSE(folderExists(parent.path("base\\a")));
}

}  // namespace
