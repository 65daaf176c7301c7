#pragma once
// Progress of packing on the terminal (stderr): a bar redrawn in place when
// stderr is a terminal, else a plain line every few seconds. Runs shorter
// than the first update show nothing.
#include <chrono>
#include <cstdint>
#include <string>

class Progress {
public:
    Progress(bool shown, uint64_t files, uint64_t bytes);
    void entryWritten(bool file, uint64_t bytes);
    void finish();  // clears the bar

private:
    void show();

    bool shown_;
    bool terminal_;
    uint64_t files_, bytes_;
    uint64_t filesDone_ = 0, bytesDone_ = 0;
    std::chrono::steady_clock::time_point next_;
    bool drawn_ = false;
};

// 1234567 as "1,234,567".
std::string withCommas(uint64_t n);
