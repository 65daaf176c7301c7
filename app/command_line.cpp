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

const SwitchFact* findSwitch(const wchar_t* p, size_t n) {
    for (const SwitchFact& s : kSwitches)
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

namespace {

// One argument's switch, as far as its name: where it starts, whether it
// stands in quotes as a whole, the switch it names (null for none) and
// whether "=" follows the name.
struct Argument {
    const wchar_t* start;
    bool quoted;
    const SwitchFact* fact;
    bool hasValue;
};

// Reads the argument's name at *p and leaves *p after it.
Argument readName(const wchar_t** p) {
    Argument a = {*p, **p == L'"', nullptr, false};
    // The whole argument may stand in quotes, as programs that quote every
    // argument pass it: "/LOG=C:\a b.log".
    if (a.quoted) ++*p;
    const wchar_t* name = *p;
    while (**p && !isBlank(**p) && **p != L'=' && **p != L'"') ++*p;
    if ((*name == L'/' || *name == L'-') && *p > name + 1)
        a.fact = findSwitch(name + 1, static_cast<size_t>(*p - name - 1));
    a.hasValue = **p == L'=';
    return a;
}

// Whether the program takes the argument as it is written.
bool taken(const Argument& a, const wchar_t* p, uint32_t accepted) {
    bool closed = !a.quoted || a.hasValue || (*p == L'"' && (!p[1] || isBlank(p[1])));
    return a.fact && (a.fact->bit & accepted) && a.hasValue == (a.fact->value != nullptr) && closed;
}

// Skips the rest of a refused argument.
void skipArgument(const Argument& a, const wchar_t** p) {
    while (**p && (a.quoted ? **p != L'"' : !isBlank(**p))) ++*p;
    if (a.quoted && **p) ++*p;
}

// Reads the value after "=" at *p; false for an open quote or a quote that
// does not end the argument.
bool readValue(const Argument& a, const wchar_t** p, WideView* value) {
    const wchar_t* s = *p;
    if (a.quoted || *s == L'"') {
        if (!a.quoted) ++s;
        const wchar_t* from = s;
        while (*s && *s != L'"') ++s;
        bool ends = *s && (!s[1] || isBlank(s[1]));
        *value = {from, static_cast<size_t>(s - from)};
        *p = *s ? s + 1 : s;
        return ends;
    }
    const wchar_t* from = s;
    if (a.fact->bit == SwitchFolder && a.fact->name[1] == '\0') {
        // "/D=" without a quote: the rest of the line, spaces included.
        while (*s) ++s;
        const wchar_t* end = s;
        while (end > from && isBlank(end[-1])) --end;
        *value = {from, static_cast<size_t>(end - from)};
    } else {
        while (*s && !isBlank(*s)) ++s;
        *value = {from, static_cast<size_t>(s - from)};
    }
    *p = s;
    return true;
}

}  // namespace

CommandLineResult parseArguments(const wchar_t* arguments, uint32_t accepted, CommandLine* out) {
    *out = CommandLine();
    CommandLineResult result = CommandLineOk;
    const wchar_t* p = arguments ? arguments : L"";
    for (;;) {
        while (isBlank(*p)) ++p;
        if (!*p) return result;
        Argument a = readName(&p);
        if (!taken(a, p, accepted)) {
            // The rest is still read, so that a refusal knows whether /S
            // asked for quiet.
            skipArgument(a, &p);
            if (result == CommandLineOk) {
                out->offending = {a.start, static_cast<size_t>(p - a.start)};
                result = CommandLineUnknownSwitch;
            }
            continue;
        }
        out->given |= a.fact->bit;
        if (!a.hasValue) {
            if (a.quoted) ++p;  // past the closing quote
            continue;
        }
        ++p;  // past "="
        WideView value;
        if (!readValue(a, &p, &value) || value.empty()) {
            if (result != CommandLineOk) return result;
            out->offending = {a.start, static_cast<size_t>(p - a.start)};
            return CommandLineMissingValue;
        }
        (a.fact->bit == SwitchFolder ? out->folder : out->log) = value;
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
