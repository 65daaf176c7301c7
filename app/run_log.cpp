// The run log: GBK lines converted to UTF-8 and appended, one write each.
#include "app/run_log.h"

#include <windows.h>

#include "app/texts.h"
#include "runtime/fatal.h"
#include "runtime/owners.h"
#include "runtime/text.h"
#include "runtime/wide.h"

namespace {

OwnedHandle logFile;
SRWLOCK logLock = SRWLOCK_INIT;

// Appends UTF-16 [text, text + n) as UTF-8 to the buffer at *used.
void appendUtf8(HeapBuffer<char>& buffer, size_t* used, size_t* capacity, const wchar_t* text,
                int n) {
    if (n <= 0) return;
    int bytes = WideCharToMultiByte(CP_UTF8, 0, text, n, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return;
    size_t needed = *used + static_cast<size_t>(bytes);
    if (needed > *capacity) {
        size_t grown = needed * 2;
        char* bigger = static_cast<char*>(allocateOrDie(grown));
        if (*used) CopyMemory(bigger, buffer.get(), *used);
        buffer.reset(bigger);
        *capacity = grown;
    }
    WideCharToMultiByte(CP_UTF8, 0, text, n, buffer.get() + *used, bytes, nullptr, nullptr);
    *used = needed;
}

void writeLine(const char* gbk, uint32_t error, bool withError) {
    if (!logFile) return;
    SYSTEMTIME now;
    GetLocalTime(&now);
    wchar_t stamp[32];
    int stampLength = wsprintfW(stamp, L"%04u-%02u-%02u %02u:%02u:%02u.%03u  ", now.wYear,
                                now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond,
                                now.wMilliseconds);
    HeapBuffer<char> line;
    size_t used = 0, capacity = 0;
    appendUtf8(line, &used, &capacity, stamp, stampLength);
    WideText wide(gbk);
    appendUtf8(line, &used, &capacity, wide, lstrlenW(wide));
    if (withError) {
        wchar_t number[48];
        int length = wsprintfW(number, L": Windows error %lu: ", static_cast<unsigned long>(error));
        appendUtf8(line, &used, &capacity, number, length);
        wchar_t* message = nullptr;
        DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                     FORMAT_MESSAGE_IGNORE_INSERTS,
                                 nullptr, error, 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
        while (n > 0 && (message[n - 1] == L'\r' || message[n - 1] == L'\n' || message[n - 1] == L' '))
            --n;
        appendUtf8(line, &used, &capacity, message, static_cast<int>(n));
        LocalFree(message);
    }
    appendUtf8(line, &used, &capacity, L"\r\n", 2);
    AcquireSRWLockExclusive(&logLock);
    DWORD written = 0;
    WriteFile(logFile.get(), line.get(), static_cast<DWORD>(used), &written, nullptr);
    ReleaseSRWLockExclusive(&logLock);
}

}  // namespace

bool openRunLog(const wchar_t* path) {
    logFile.reset(CreateFileW(path, FILE_APPEND_DATA | SYNCHRONIZE, FILE_SHARE_READ, nullptr,
                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!logFile) return false;
    static const char kByteOrderMark[] = "\xEF\xBB\xBF";
    DWORD written = 0;
    return WriteFile(logFile.get(), kByteOrderMark, 3, &written, nullptr) && written == 3;
}

bool openRunLog(const wchar_t* path, size_t length) {
    HeapBuffer<wchar_t> copy(static_cast<wchar_t*>(allocateOrDie((length + 1) * sizeof(wchar_t))));
    CopyMemory(copy.get(), path, length * sizeof(wchar_t));
    copy.get()[length] = L'\0';
    return openRunLog(copy.get());
}

bool runLogOpen() { return logFile.held(); }

void closeRunLog() {
    AcquireSRWLockExclusive(&logLock);
    logFile.reset();
    ReleaseSRWLockExclusive(&logLock);
}

void closeRunLog(int32_t exitCode) {
    char digits[16];
    FixedText number(digits, sizeof digits);
    number.appendDecimal(exitCode);
    logLine({kLogExitCode, number.c_str()});
    closeRunLog();
}

void logLine(std::initializer_list<const char*> parts) {
    if (logFile) writeLine(concat(parts).get(), 0, false);
}

void logWindowsError(std::initializer_list<const char*> parts, uint32_t error) {
    if (logFile) writeLine(concat(parts).get(), error, true);
}
