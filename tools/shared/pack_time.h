#pragma once
// The time a product is packed with (--time of tools/pack.sh, zippack and
// setrecords): stamped as a DOS date on every archive entry, which counts
// in even seconds from 1980, and as the installer's link time stamp, which
// has 32 bits. So: an even number of Unix seconds from 315532800
// (1980-01-01) to 4294967294 (2106-02-07).
#include <cstdint>
#include <cstdlib>
#include <string>

constexpr int64_t kEarliestPackTime = 315532800;
constexpr int64_t kLatestPackTime = 4294967294;

// Empty when `text` is such a time, which *seconds then receives; otherwise
// what it needs ("needs an even number ...").
inline std::string packTimeProblem(const char* text, int64_t* seconds) {
    char* end = nullptr;
    const long long value = std::strtoll(text, &end, 10);
    if (*text >= '0' && *text <= '9' && !*end && value >= kEarliestPackTime && value <= kLatestPackTime &&
        value % 2 == 0) {
        *seconds = value;
        return {};
    }
    return "needs an even number of seconds from 1980 to 2106 (" +
           std::to_string(kEarliestPackTime) + " to " + std::to_string(kLatestPackTime) + ")";
}
