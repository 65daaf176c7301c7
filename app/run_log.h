#pragma once
// The run log of /LOG=: a UTF-8 file (with a byte-order mark) of time-stamped
// lines, the first the command line and the last the exit code. Each line is
// written at once, so that a run that is ended keeps what it logged. Any
// thread may write; without an open log every call does nothing.
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "runtime/wide.h"

// Creates (or replaces) the log file at [path, path + length). False when it
// cannot be created.
bool openRunLog(const wchar_t* path, size_t length);
// The run's last line, its exit code; then the log is closed.
void closeRunLog(int32_t exitCode);

// One part of a line: one of the program's own texts (GBK), or a path or name
// in any script (UTF-16).
struct LogPart {
    LogPart(const char* gbk) : gbk(gbk) {}
    LogPart(const wchar_t* wide) : wide(wide) {}
    LogPart(const WideText& wide) : wide(wide.c_str()) {}
    const char* gbk = nullptr;
    const wchar_t* wide = nullptr;
};

// One line made of the parts in order (null parts count as empty).
void logLine(std::initializer_list<LogPart> parts);
// The same, followed by the Windows error: its number and the system's text.
void logWindowsError(std::initializer_list<LogPart> parts, uint32_t error);
