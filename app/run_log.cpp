// The run log: lines made up as UTF-16, written as UTF-8, one write each.
#include "app/run_log.h"

#include <windows.h>

#include "app/texts.h"
#include "runtime/owners.h"

namespace {

// The handle is read and changed only under the lock: a line written while
// another thread closes the log either lands before the last line or not at all.
OwnedHandle logFile;
SRWLOCK logLock = SRWLOCK_INIT;

// The line is built outside the lock. Only the write holds it exclusively, and a closed log drops
// the line.
void writeLine(std::initializer_list<LogPart> parts, const uint32_t* error) {
    SYSTEMTIME now;
    GetLocalTime(&now);
    wchar_t stamp[32];
    wsprintfW(stamp, L"%04u-%02u-%02u %02u:%02u:%02u.%03u  ", now.wYear, now.wMonth, now.wDay,
              now.wHour, now.wMinute, now.wSecond, now.wMilliseconds);
    WideText line = WideText::of(stamp);
    for (const LogPart& part : parts)
        line = wideConcat({line, part.wide ? part.wide : WideText(part.gbk).c_str()});
    if (error) {
        wchar_t number[48];
        wsprintfW(number, L": Windows error %lu: ", static_cast<unsigned long>(*error));
        LocalMemory<wchar_t> message;
        DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                     FORMAT_MESSAGE_IGNORE_INSERTS,
                                 nullptr, *error, 0, reinterpret_cast<wchar_t*>(message.out()), 0, nullptr);
        // Trailing CR, LF and spaces are trimmed so the system message ends the line cleanly.
        while (n > 0 && (message.get()[n - 1] == L'\r' || message.get()[n - 1] == L'\n' || message.get()[n - 1] == L' '))
            --n;
        line = wideConcat({line, number, WideText(message.get(), n)});
    }
    Text utf8 = utf8FromWide(wideConcat({line, L"\r\n"}));
    AcquireSRWLockExclusive(&logLock);
    DWORD written = 0;
    if (logFile) WriteFile(logFile.get(), utf8.c_str(), static_cast<DWORD>(utf8.size()), &written, nullptr);
    ReleaseSRWLockExclusive(&logLock);
}

// A shared lock is enough here, because this only reads whether a handle is held.
bool logOpen() {
    AcquireSRWLockShared(&logLock);
    bool open = logFile.held();
    ReleaseSRWLockShared(&logLock);
    return open;
}

}  // namespace

bool openRunLog(const wchar_t* path, size_t length) {
    WideText name(path, length);
    // CREATE_ALWAYS empties an existing log. FILE_APPEND_DATA makes each write go to the end, and
    // FILE_SHARE_READ lets others read the file meanwhile.
    OwnedHandle file(CreateFileW(name, FILE_APPEND_DATA | SYNCHRONIZE, FILE_SHARE_READ, nullptr,
                                 CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    static const char kByteOrderMark[] = "\xEF\xBB\xBF";
    DWORD written = 0;
    // If the byte-order mark cannot be written, the new handle is never installed.
    if (!file || !WriteFile(file.get(), kByteOrderMark, 3, &written, nullptr) || written != 3) return false;
    AcquireSRWLockExclusive(&logLock);
    // Any log already open is replaced.
    logFile = static_cast<OwnedHandle&&>(file);
    ReleaseSRWLockExclusive(&logLock);
    return true;
}

void closeRunLog(int32_t exitCode) {
    char digits[16];
    FixedText number(digits, sizeof digits);
    number.appendDecimal(exitCode);
    // The exit-code line is written before the handle is released, so it is the log's last line.
    logLine({kLogExitCode, number.c_str()});
    AcquireSRWLockExclusive(&logLock);
    logFile.reset();
    ReleaseSRWLockExclusive(&logLock);
}

// Checking first skips the formatting when no log is open; writeLine checks again under the lock.
void logLine(std::initializer_list<LogPart> parts) {
    if (logOpen()) writeLine(parts, nullptr);
}

void logWindowsError(std::initializer_list<LogPart> parts, uint32_t error) {
    if (logOpen()) writeLine(parts, &error);
}
