// The command line's rules: splitting the arguments, naming the switches,
// checking the install folder.
#include "app/command_line.h"

namespace {

bool isBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

wchar_t upper(wchar_t c) { return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - 32) : c; }

// True when [p, p + n) spells `name` (upper-case ASCII) in any letter case.
bool sameName(const wchar_t* p, size_t n, const char* name) {
    size_t i = 0;
    for (; i < n && name[i]; ++i)
        if (upper(p[i]) != static_cast<wchar_t>(name[i])) return false;
    return i == n && !name[i];
}

struct SwitchName {
    const char* name;
    uint32_t bit;
    bool takesValue;
};

const SwitchName kSwitches[] = {
    {"S", SwitchVerySilent, false},   {"VERYSILENT", SwitchVerySilent, false},
    {"SILENT", SwitchSilent, false},  {"NOSHORTCUT", SwitchNoShortcut, false},
    {"?", SwitchHelp, false},         {"HELP", SwitchHelp, false},
    {"D", SwitchFolder, true},        {"DIR", SwitchFolder, true},
    {"LOG", SwitchLog, true},
};

const SwitchName* findSwitch(const wchar_t* p, size_t n) {
    for (const SwitchName& s : kSwitches)
        if (sameName(p, n, s.name)) return &s;
    return nullptr;
}

bool forbiddenInName(wchar_t c) {
    return c < 32 || c == L'<' || c == L'>' || c == L':' || c == L'"' || c == L'|' ||
           c == L'?' || c == L'*';
}

}  // namespace

const wchar_t* argumentsOf(const wchar_t* commandLine) {
    const wchar_t* p = commandLine ? commandLine : L"";
    while (isBlank(*p)) ++p;
    if (*p == L'"') {
        ++p;
        while (*p && *p != L'"') ++p;
        if (*p) ++p;
    } else {
        while (*p && !isBlank(*p)) ++p;
    }
    return p;
}

CommandLineResult parseArguments(const wchar_t* arguments, uint32_t accepted, CommandLine* out) {
    *out = CommandLine();
    CommandLineResult result = CommandLineOk;
    const wchar_t* p = arguments ? arguments : L"";
    for (;;) {
        while (isBlank(*p)) ++p;
        if (!*p) return result;
        const wchar_t* start = p;
        // The whole argument may stand in quotes, as programs that quote
        // every argument pass it: "/LOG=C:\a b.log".
        bool quoted = *p == L'"';
        if (quoted) ++p;
        const wchar_t* name = p;
        while (*p && !isBlank(*p) && *p != L'=' && *p != L'"') ++p;
        const SwitchName* s = nullptr;
        if ((*name == L'/' || *name == L'-') && p > name + 1)
            s = findSwitch(name + 1, static_cast<size_t>(p - name - 1));
        bool hasValue = *p == L'=';
        bool closed = !quoted || hasValue || (*p == L'"' && (!p[1] || isBlank(p[1])));
        if (!s || !(s->bit & accepted) || hasValue != s->takesValue || !closed) {
            // The rest is still read, so that a refusal knows whether /S
            // asked for quiet.
            while (*p && (quoted ? *p != L'"' : !isBlank(*p))) ++p;
            if (quoted && *p) ++p;
            if (result == CommandLineOk) {
                out->offending = {start, static_cast<size_t>(p - start)};
                result = CommandLineUnknownSwitch;
            }
            continue;
        }
        out->given |= s->bit;
        if (!hasValue) {
            if (quoted) ++p;  // past the closing quote
            continue;
        }

        WideView value;
        ++p;  // past "="
        if (quoted || *p == L'"') {
            if (!quoted) ++p;
            const wchar_t* from = p;
            while (*p && *p != L'"') ++p;
            if (!*p || (p[1] && !isBlank(p[1]))) {
                if (result != CommandLineOk) return result;
                out->offending = {start, static_cast<size_t>(p - start) + (*p ? 1 : 0)};
                return CommandLineMissingValue;
            }
            value = {from, static_cast<size_t>(p - from)};
            ++p;
        } else if (s->bit == SwitchFolder && s->name[1] == '\0') {
            // "/D=" without a quote: the rest of the line, spaces included.
            const wchar_t* from = p;
            while (*p) ++p;
            const wchar_t* end = p;
            while (end > from && isBlank(end[-1])) --end;
            value = {from, static_cast<size_t>(end - from)};
        } else {
            const wchar_t* from = p;
            while (*p && !isBlank(*p)) ++p;
            value = {from, static_cast<size_t>(p - from)};
        }
        if (value.empty()) {
            if (result != CommandLineOk) return result;
            out->offending = {start, static_cast<size_t>(p - start)};
            return CommandLineMissingValue;
        }
        (s->bit == SwitchFolder ? out->folder : out->log) = value;
    }
}

FolderVerdict normaliseInstallFolder(WideView folder, wchar_t* out, size_t capacity) {
    if (capacity) out[0] = L'\0';
    const wchar_t* p = folder.p;
    size_t n = folder.n;
    auto separator = [](wchar_t c) { return c == L'\\' || c == L'/'; };
    bool letter = n >= 3 && ((p[0] >= L'A' && p[0] <= L'Z') || (p[0] >= L'a' && p[0] <= L'z'));
    if (!letter || p[1] != L':' || !separator(p[2])) return FolderRelative;
    while (n > 3 && separator(p[n - 1])) --n;
    if (n == 3) return FolderRoot;
    if (n + 1 > capacity) return FolderBadName;

    out[0] = upper(p[0]);
    out[1] = L':';
    size_t componentStart = 3;
    for (size_t i = 2; i <= n; ++i) {
        wchar_t c = i < n ? p[i] : L'\\';
        if (separator(c)) {
            if (i > 2) {
                size_t length = i - componentStart;
                const wchar_t* component = p + componentStart;
                bool dots = (length == 1 && component[0] == L'.') ||
                            (length == 2 && component[0] == L'.' && component[1] == L'.');
                if (length == 0 || dots) return FolderBadName;
                // Windows drops a trailing dot or space: the folder made would
                // not be the one named.
                if (component[length - 1] == L'.' || component[length - 1] == L' ')
                    return FolderBadName;
            }
            componentStart = i + 1;
            c = L'\\';
        } else if (forbiddenInName(c)) {
            return FolderBadName;
        }
        if (i < n) out[i] = c;
    }
    out[n] = L'\0';
    return FolderFine;
}
