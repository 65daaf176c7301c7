#include "app/running_rules.h"

namespace {

bool isSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// The letter as the file system compares names: the small letters of the
// scripts the header names are taken to their capitals.
wchar_t capital(wchar_t c) {
    if ((c >= L'a' && c <= L'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7) ||
        (c >= 0x3B1 && c <= 0x3CB && c != 0x3C2) || (c >= 0x430 && c <= 0x44F) || (c >= 0xFF41 && c <= 0xFF5A))
        return static_cast<wchar_t>(c - 0x20);
    if (c >= 0x450 && c <= 0x45F) return static_cast<wchar_t>(c - 0x50);
    if (c == 0xFF) return 0x178;
    if (c == 0x3C2) return 0x3A3;  // the final sigma
    // Latin Extended-A pairs each capital with the small letter after it:
    // the small one is odd from U+0100 to U+0137 (the dotted and dotless i,
    // U+0130 and U+0131, are no pair) and from U+014A to U+0177, even from
    // U+0139 to U+0148 and from U+0179 to U+017E.
    const bool oddSmall = (c >= 0x100 && c <= 0x137 && c != 0x131) || (c >= 0x14A && c <= 0x177);
    const bool evenSmall = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    if ((oddSmall && (c & 1)) || (evenSmall && !(c & 1))) return static_cast<wchar_t>(c - 1);
    return c;
}

// The path after a "\\?\" (or "\\.\") prefix. *share is set when what is
// left names a server's share: after "\\" or "\\?\UNC\".
const wchar_t* withoutPrefix(const wchar_t* p, bool* share) {
    *share = false;
    if (isSeparator(p[0]) && isSeparator(p[1]) && (p[2] == L'?' || p[2] == L'.') && isSeparator(p[3])) {
        p += 4;
        if (capital(p[0]) == L'U' && capital(p[1]) == L'N' && capital(p[2]) == L'C' && isSeparator(p[3])) {
            *share = true;
            return p + 4;
        }
        return p;
    }
    if (isSeparator(p[0]) && isSeparator(p[1])) {
        *share = true;
        return p + 2;
    }
    return p;
}

}  // namespace

bool imageLiesIn(const wchar_t* image, const wchar_t* folder) {
    if (!image || !folder) return false;
    bool imageShare = false, folderShare = false;
    image = withoutPrefix(image, &imageShare);
    folder = withoutPrefix(folder, &folderShare);
    if (imageShare != folderShare) return false;
    size_t n = wideLength(folder);
    while (n > 0 && isSeparator(folder[n - 1])) --n;
    if (n == 0) return false;
    for (size_t i = 0; i < n; ++i) {
        const wchar_t a = image[i], b = folder[i];
        if (a == 0) return false;
        if (isSeparator(a) ? !isSeparator(b) : capital(a) != capital(b)) return false;
    }
    // A separator, then a name: the folder's own path is not in it.
    const wchar_t* rest = image + n;
    if (!isSeparator(*rest)) return false;
    while (isSeparator(*rest)) ++rest;
    return *rest != 0;
}

void addRunningProgram(List<RunningProgram>* programs, uint32_t processId, uint64_t started, const wchar_t* name) {
    for (const RunningProgram& listed : *programs)
        if (listed.processId == processId) return;
    programs->append({processId, started, WideText::of(name)});
}

bool isProgramFileName(const wchar_t* name) {
    const size_t n = wideLength(name);
    return n >= 4 && name[n - 4] == L'.' && capital(name[n - 3]) == L'E' && capital(name[n - 2]) == L'X' &&
           capital(name[n - 1]) == L'E';
}

namespace {

bool sameText(const wchar_t* a, const wchar_t* b) {
    while (*a && *a == *b) ++a, ++b;
    return *a == *b;
}

}  // namespace

WideText runningProgramNames(const List<RunningProgram>& programs) {
    WideText names;
    for (size_t i = 0; i < programs.count(); ++i) {
        bool named = false;  // another copy of the same program, named already
        for (size_t j = 0; j < i && !named; ++j) named = sameText(programs[j].name, programs[i].name);
        if (!named) names = wideConcat({names, names.empty() ? L"" : L"\r\n", programs[i].name});
    }
    return names;
}
