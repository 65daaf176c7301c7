// zippack: packs a product folder into the installer's product archive.
//
//   zippack [--as NAME] --program NAME --time SECONDS [--compression deflate|lzma]
//           [--level N] [--threads N] [--progress] FOLDER ARCHIVE
//
// --as names the command in messages instead of "zippack" (the packing
// command passes its own name).
// NAME is the product's program without ".exe" (UTF-8), SECONDS the Unix time
// stamped on every entry (tools/shared/pack_time.h). --compression picks
// deflate (the default) or LZMA for every file; --level is the method's
// level: zlib's 1 (fastest) to 9 (smallest), default 6, or xz's presets 0
// to 9, default 9 (compress_file.h). --threads sets how many files are
// compressed at once (default: one per core); the archive's bytes do not
// depend on it. Compressed files wait for their turn in memory up to 1 MB
// each, beyond that in unlinked temporary files beside ARCHIVE, so memory
// stays bounded whatever the product's size.
// --progress shows progress on stderr and prints a summary on stdout.
//
// The archive is what the installer's extractor expects (see zip_writer.h),
// in the order of listProductFolder(), and the same inputs always give the
// same bytes. Inputs that the installer could not install are refused with a
// message naming the file (see product_folder.h). The archive is written
// under a temporary name beside ARCHIVE and renamed when complete, so a
// refused or failed run leaves no archive behind.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tools/shared/pack_time.h"
#include "tools/zippack/failure.h"
#include "tools/zippack/ordered_compress.h"
#include "tools/zippack/product_folder.h"
#include "tools/zippack/progress.h"
#include "tools/zippack/zip_writer.h"

namespace fs = std::filesystem;

namespace {

std::string g_partial;  // the archive being written, removed when the run fails
const char* g_name = "zippack";  // what messages start with

[[noreturn]] void usage() {
    std::fprintf(stderr,
                 "usage: zippack [--as NAME] --program NAME --time SECONDS [--compression deflate|lzma] "
                 "[--level N] [--threads N] [--progress] FOLDER ARCHIVE\n");
    std::exit(2);
}

// A new file beside `archive`, with the permissions a plain create would give.
std::FILE* createPartial(const std::string& archive) {
    std::string pattern = archive + ".XXXXXX";
    int fd = mkstemp(pattern.data());
    if (fd < 0) fail(archive, std::string("cannot be created: ") + std::strerror(errno));
    g_partial = pattern;
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    std::FILE* out = fdopen(fd, "wb");
    if (!out) fail(archive, std::string("cannot be written: ") + std::strerror(errno));
    return out;
}

// Compresses and writes every entry into `out` (the archive `name`), then
// the central directory; ends the run through fail() on any problem.
// Answers the archive's size.
uint64_t writeArchive(const std::vector<Entry>& entries, const std::string& name, std::FILE* out,
                      int64_t seconds, unsigned threads, const Compression& compression, Progress& shown) {
    ZipWriter zip(out, seconds);
    std::string problem;
    size_t at = 0;
    auto take = [&](size_t i, CompressedData& data, const std::string& error) {
        const Entry& e = entries[at = i];
        problem = error;
        if (problem.empty() && !(e.folder ? zip.addFolder(e.name, e.utf8) : zip.addFile(e.name, e.utf8, data))) {
            problem = std::ferror(out)
                          ? std::string("the archive cannot be written: ") + std::strerror(errno)
                          : "the archive passes 4 GiB here; offsets and sizes must fit in 32 bits";
        }
        if (problem.empty()) shown.entryWritten(!e.folder, e.size);
        return problem.empty();
    };
    const std::string spillFolder = fs::path(name).parent_path().string();
    bool complete = compressInOrder(entries, threads, compression, spillFolder, take);
    shown.finish();
    if (!complete) fail(entries[at].shown, problem);
    if (!zip.finish()) {
        fail(name, std::ferror(out) ? std::string("cannot be written: ") + std::strerror(errno)
                                   : "the central directory would pass 4 GiB");
    }
    return zip.size();
}

}  // namespace

void fail(const std::string& subject, const std::string& problem) {
    std::fprintf(stderr, "%s: %s: %s\n", g_name, subject.c_str(), problem.c_str());
    if (!g_partial.empty()) std::remove(g_partial.c_str());
    std::exit(1);
}

int main(int argc, char** argv) {
    std::string program, folder, archive;
    int64_t seconds = -1;
    unsigned threads = std::thread::hardware_concurrency();
    Compression compression;
    int level = -1;
    bool progress = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--as" && i + 1 < argc) {
            g_name = argv[++i];
        } else if (arg == "--program" && i + 1 < argc) {
            program = argv[++i];
        } else if (arg == "--time" && i + 1 < argc) {
            std::string problem = packTimeProblem(argv[++i], &seconds);
            if (!problem.empty()) fail("--time " + std::string(argv[i]), problem);
        } else if (arg == "--compression" && i + 1 < argc) {
            if (!parseMethod(argv[++i], &compression.method))
                fail("--compression " + std::string(argv[i]), "needs deflate or lzma");
        } else if (arg == "--level" && i + 1 < argc) {
            char* end = nullptr;
            level = static_cast<int>(std::strtol(argv[++i], &end, 10));
            if (end == argv[i] || *end != '\0' || level < 0) level = 99;
        } else if (arg == "--threads" && i + 1 < argc) {
            threads = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
            if (threads == 0) fail("--threads", "needs a number of 1 or more");
        } else if (arg == "--progress") {
            progress = true;
        } else if (folder.empty()) {
            folder = arg;
        } else if (archive.empty()) {
            archive = arg;
        } else {
            usage();
        }
    }
    if (program.empty() || folder.empty() || archive.empty() || seconds < 0) usage();
    compression.level = level < 0 ? defaultLevel(compression.method) : level;
    if (!levelFits(compression.method, compression.level))
        fail("--level", std::string("needs a level from ") + levelRange(compression.method));

    const std::vector<Entry> entries = listProductFolder(folder, program + ".exe");
    uint64_t files = 0, bytes = 0;
    for (const Entry& e : entries) {
        files += e.folder ? 0 : 1;
        bytes += e.size;
    }
    std::FILE* out = createPartial(archive);
    Progress shown(progress, files, bytes);
    uint64_t size = writeArchive(entries, archive, out, seconds, threads, compression, shown);
    if (std::fclose(out) != 0) fail(archive, std::string("cannot be written: ") + std::strerror(errno));
    std::error_code error;
    fs::rename(g_partial, archive, error);
    if (error) fail(archive, "cannot be written: " + error.message());
    g_partial.clear();
    if (progress) {
        uint64_t folders = entries.size() - files;
        std::printf("%s %s and %s %s, %s bytes, packed into %s bytes\n", withCommas(files).c_str(),
                    files == 1 ? "file" : "files", withCommas(folders).c_str(),
                    folders == 1 ? "folder" : "folders", withCommas(bytes).c_str(),
                    withCommas(size).c_str());
    }
    return 0;
}
