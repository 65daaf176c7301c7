// The POSIX side of the file seam, for native builds of the reader and the
// engine (fuzzing, benchmarks). Paths keep their UTF-8 bytes; "\\" separators
// become "/" so that the Windows-style paths the engine builds name real
// folders. Attribute bits map to the one thing POSIX has: read-only.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "unzip/file_seam.h"

namespace {

// The Windows read-only attribute bit, the one attribute bit this side turns into a permission:
// set gives mode 0444, clear gives 0644.
constexpr uint32_t kReadOnly = 0x01;

// A copy of `path` with "\\" turned into "/".
Text nativePath(const char* path) {
    // The copy is changed in place through const_cast below; a null get() stops the loop at once,
    // so the copy is returned untouched.
    Text copy(path);
    // The copy's bytes are our own: change them in place.
    for (char* c = const_cast<char*>(copy.get()); c && *c; ++c)
        if (*c == '\\') *c = '/';
    return copy;
}

// A handle is the descriptor plus one, so descriptor 0 becomes handle 1 and never the null that
// openRead and createWrite answer on failure; fdOf undoes the shift, e.g. handle 4 gives
// descriptor 3.
int fdOf(void* file) { return static_cast<int>(reinterpret_cast<intptr_t>(file)) - 1; }
void* fileOf(int fd) { return reinterpret_cast<void*>(static_cast<intptr_t>(fd) + 1); }

void* openRead(void*, const char* path) {
    int fd = ::open(nativePath(path).c_str(), O_RDONLY);
    return fd < 0 ? nullptr : fileOf(fd);
}

void* createWrite(void*, const char* path, uint32_t attributes, bool* existed) {
    // The mode only matters when the file is newly created; an existing file reopened with O_TRUNC
    // keeps its permission bits.
    mode_t mode = (attributes & kReadOnly) ? 0444 : 0644;
    Text native = nativePath(path);
    // O_EXCL first, so that EEXIST alone tells whether a file was already there; any other failure
    // leaves *existed false and answers null.
    int fd = ::open(native.c_str(), O_WRONLY | O_CREAT | O_EXCL, mode);
    *existed = fd < 0 && errno == EEXIST;
    // The second open truncates the existing file; if it fails, null is answered while *existed
    // stays true.
    if (*existed) fd = ::open(native.c_str(), O_WRONLY | O_TRUNC);
    return fd < 0 ? nullptr : fileOf(fd);
}

// One read may return fewer bytes than asked, hence the loop: EINTR retries, while end of file (0)
// or another error stops and answers the count so far.
uint32_t read(void*, void* file, void* buffer, uint32_t size) {
    uint32_t done = 0;
    while (done < size) {
        ssize_t n = ::read(fdOf(file), static_cast<char*>(buffer) + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<uint32_t>(n);
    }
    return done;
}

// Same loop as read, but a write that cannot continue answers false, so true means all size bytes
// went out.
bool write(void*, void* file, const void* data, uint32_t size) {
    uint32_t done = 0;
    while (done < size) {
        ssize_t n = ::write(fdOf(file), static_cast<const char*>(data) + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<uint32_t>(n);
    }
    return true;
}

bool seek(void*, void* file, uint64_t offset, SeekOrigin origin) {
    int whence = origin == SeekFromCurrent ? SEEK_CUR : origin == SeekFromEnd ? SEEK_END : SEEK_SET;
    // The cast to off_t makes offsets signed, e.g. UINT64_MAX becomes -1 and steps back one byte
    // from the current position.
    return ::lseek(fdOf(file), static_cast<off_t>(offset), whence) != static_cast<off_t>(-1);
}

uint64_t tell(void*, void* file) {
    off_t position = ::lseek(fdOf(file), 0, SEEK_CUR);
    return position < 0 ? UINT64_MAX : static_cast<uint64_t>(position);
}

bool isDiskFile(void*, void* file) {
    struct stat st;
    // Only regular files count; pipes, devices, sockets and a failed fstat answer false.
    return ::fstat(fdOf(file), &st) == 0 && S_ISREG(st.st_mode);
}

// 100-ns ticks since 1601 to a timeval since 1970.
struct timeval timevalOf(const FileTime& t) {
    int64_t ticks = static_cast<int64_t>((static_cast<uint64_t>(t.high) << 32) | t.low);
    // Example: ticks 116444736000000000 (1970-01-01) give micro 0, so tv is 0 s 0 us.
    int64_t micro = ticks / 10 - 11644473600LL * 1000000;
    struct timeval tv;
    tv.tv_sec = static_cast<time_t>(micro / 1000000);
    tv.tv_usec = static_cast<suseconds_t>(micro % 1000000);
    // Division truncates toward zero, so a time before 1970 can leave negative microseconds: micro
    // -1 gives sec 0, usec -1, corrected here to sec -1, usec 999999.
    if (tv.tv_usec < 0) {
        tv.tv_usec += 1000000;
        --tv.tv_sec;
    }
    return tv;
}

bool setTimesAndAttributes(void*, void* file, const FileTime*, const FileTime* access,
                           const FileTime* write, uint32_t attributes) {
    // POSIX keeps no creation time; of the attributes only read-only maps.
    struct stat st;
    // The current times are read first, so that a null access or write time keeps its value.
    if (::fstat(fdOf(file), &st) != 0) return false;
    // Attributes 0 leave the mode alone; any other value sets 0444 or 0644 from the read-only bit
    // only, so hidden, system and archive bits have no effect.
    if (attributes != 0 && ::fchmod(fdOf(file), (attributes & kReadOnly) ? 0444 : 0644) != 0)
        return false;
    struct timeval times[2];
    // Kept times are whole seconds; their sub-second part is set to zero.
    times[0].tv_sec = st.st_atime;
    times[0].tv_usec = 0;
    times[1].tv_sec = st.st_mtime;
    times[1].tv_usec = 0;
    if (access) times[0] = timevalOf(*access);
    if (write) times[1] = timevalOf(*write);
    // futimes sets access and modification together, which is why both slots are filled first.
    return ::futimes(fdOf(file), times) == 0;
}

void close(void*, void* file) { ::close(fdOf(file)); }

bool exists(void*, const char* path) { return ::access(nativePath(path).c_str(), F_OK) == 0; }

// The 0755 mode is reduced by the process umask; an existing folder makes mkdir fail and answer
// false.
bool createFolder(void*, const char* path) { return ::mkdir(nativePath(path).c_str(), 0755) == 0; }

void setNormalAttributes(void*, const char* path) {
    Text native = nativePath(path);
    struct stat st;
    // Only regular files get 0644; folders keep their mode.
    if (::stat(native.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::chmod(native.c_str(), 0644);
}

// unlink does not look at the file's own write bit, so a read-only file is removed too.
bool removeFile(void*, const char* path) { return ::unlink(nativePath(path).c_str()) == 0; }

bool removeFolder(void*, const char* path) { return ::rmdir(nativePath(path).c_str()) == 0; }

bool readStart(void*, const char* path, void* buffer, uint32_t size) {
    std::FILE* f = std::fopen(nativePath(path).c_str(), "rb");
    if (!f) return false;
    // One element of size bytes: fread answers 1 only when the whole block came in, so a shorter
    // file answers false.
    bool complete = std::fread(buffer, size, 1, f) == 1;
    std::fclose(f);
    return complete;
}

Text currentFolder(void*) {
    // getcwd with a null buffer and size 0 allocates a buffer of the needed length itself; it is
    // freed once copied into result.
    char* folder = ::getcwd(nullptr, 0);
    Text result(folder);
    std::free(folder);
    return result;
}

// Initializers follow FileSeam's field order one for one; opaque stays null because no function
// here reads it.
const FileSeam kPosixSeam = {
    nullptr,      openRead,    createWrite, read, write, seek, tell, isDiskFile,
    setTimesAndAttributes,     close,       exists,      createFolder, setNormalAttributes,
    removeFile,   removeFolder, readStart,  currentFolder,
};

}  // namespace

const FileSeam& platformFileSeam() { return kPosixSeam; }
