#include "uninstall/command_line.h"

namespace {

wchar_t upper(wchar_t c) { return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c; }

// Copies the next argument (quotes removed) into `out` (capacity n) and
// answers where the scan goes on; null at the end of the line.
const wchar_t* nextArgument(const wchar_t* p, wchar_t* out, size_t n, bool* tooLong) {
    while (*p == L' ' || *p == L'\t') ++p;
    if (!*p) return nullptr;
    size_t length = 0;
    bool quoted = false;
    for (; *p && (quoted || (*p != L' ' && *p != L'\t')); ++p) {
        if (*p == L'"') {
            quoted = !quoted;
            continue;
        }
        if (length + 1 < n) out[length++] = *p;
        else *tooLong = true;
    }
    out[length] = L'\0';
    return p;
}

// True when `argument` starts with `name` (upper case), letter case aside.
bool isSwitch(const wchar_t* argument, const wchar_t* name) {
    for (; *name; ++name, ++argument)
        if (upper(*argument) != *name) return false;
    return true;
}

}  // namespace

UninstallCommand parseUninstallCommand(const wchar_t* commandLine) {
    UninstallCommand command;
    wchar_t argument[kLogPathCapacity + 8];
    bool tooLong = false, programTooLong = false;  // the program's own path may be any length
    const wchar_t* p = nextArgument(commandLine ? commandLine : L"", argument, sizeof argument / sizeof *argument,
                                    &programTooLong);
    while (p && (p = nextArgument(p, argument, sizeof argument / sizeof *argument, &tooLong))) {
        if (isSwitch(argument, L"/S") && argument[2] == L'\0') {
            command.silent = true;
        } else if (isSwitch(argument, L"/LOG=") && argument[5] != L'\0') {
            size_t i = 0;
            for (; argument[5 + i] && i + 1 < kLogPathCapacity; ++i) command.logPath[i] = argument[5 + i];
            command.logPath[i] = L'\0';
        } else {
            command.valid = false;
        }
    }
    if (tooLong) command.valid = false;
    return command;
}
