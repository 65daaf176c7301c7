/*
 * Counts written entries and bytes and, no more often than a fixed interval, either redraws a bar
 * on a terminal or prints a line otherwise. The caller reports each entry through entryWritten and
 * calls finish once at the end.
 */
#include "tools/zippack/progress.h"

#include <unistd.h>

#include <cstdio>

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kBarInterval = std::chrono::milliseconds(200);
constexpr auto kLineInterval = std::chrono::seconds(3);
constexpr int kBarWidth = 30;

// MB as everywhere else the packing tools and docs/packing.md count them:
// 1,000,000 bytes.
std::string megabytes(uint64_t bytes) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.1f", static_cast<double>(bytes) / 1e6);
    return buffer;
}

}  // namespace

std::string withCommas(uint64_t n) {
    std::string digits = std::to_string(n);
    // Inserts a comma every three digits from the right: 1000 gives "1,000", while 999 starts with
    // at at 0 and gets none.
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(at, ",");
    return digits;
}

Progress::Progress(bool shown, uint64_t files, uint64_t bytes)
    : shown_(shown), terminal_(isatty(STDERR_FILENO)), files_(files), bytes_(bytes),
      next_(Clock::now() + (terminal_ ? kBarInterval : kLineInterval)) {}

void Progress::entryWritten(bool file, uint64_t bytes) {
    filesDone_ += file ? 1 : 0;
    bytesDone_ += bytes;
    if (shown_ && Clock::now() >= next_) {
        show();
        next_ = Clock::now() + (terminal_ ? kBarInterval : kLineInterval);
    }
}

void Progress::show() {
    // No bytes to pack counts as 100%.
    int percent = bytes_ ? static_cast<int>(bytesDone_ * 100 / bytes_) : 100;
    std::string counts = withCommas(filesDone_) + " of " + withCommas(files_) + " files, " +
                         megabytes(bytesDone_) + " of " + megabytes(bytes_) + " MB";
    if (terminal_) {
        std::string bar(kBarWidth, '.');
        // A quarter done fills 25 * 30 / 100 = 7 of the 30 cells with #, rounding down.
        bar.replace(0, static_cast<size_t>(percent * kBarWidth / 100), percent * kBarWidth / 100, '#');
        std::fprintf(stderr, "\r[%s] %3d%%  %s ", bar.c_str(), percent, counts.c_str());
        drawn_ = true;
    } else {
        std::fprintf(stderr, "packing: %d%%, %s\n", percent, counts.c_str());
    }
    std::fflush(stderr);
}

void Progress::finish() {
    // Only a drawn bar is erased; plain lines stay in the log.
    if (drawn_) std::fprintf(stderr, "\r\033[K");
    std::fflush(stderr);
}
