#pragma once
// The log of an unattended run (/LOG=FILE): a UTF-8 file with a byte-order
// mark, one line per event, each stamped with the local time. Lines are
// given as GBK texts, like every other text of the program, and written at
// once, so that a run that is ended keeps what it logged. Any thread may
// write; without an open log every call does nothing.
#include <cstddef>
#include <cstdint>
#include <initializer_list>

// Creates (or replaces) the log file. False when it cannot be created.
bool openRunLog(const wchar_t* path);
// The same for a path of `length` characters that need not end in a NUL
// (a switch's value within the command line).
bool openRunLog(const wchar_t* path, size_t length);
bool runLogOpen();
void closeRunLog();
// The run's last line, its exit code; then the log is closed.
void closeRunLog(int32_t exitCode);

// One line made of the parts in order (null parts count as empty).
void logLine(std::initializer_list<const char*> parts);
// The same, followed by the Windows error: its number and the system's text.
void logWindowsError(std::initializer_list<const char*> parts, uint32_t error);
