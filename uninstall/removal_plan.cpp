#include "uninstall/removal_plan.h"

namespace {

bool isFolder(const WideText& path) { return path.size() && path.c_str()[path.size() - 1] == L'\\'; }

// Backslashes in a path.
int depth(const WideText& path) {
    int n = 0;
    for (size_t i = 0; i < path.size(); ++i) n += path.c_str()[i] == L'\\';
    return n;
}

// Where the last backslash of [s, s + n) stands; n when there is none.
size_t lastBackslash(const wchar_t* s, size_t n) {
    for (size_t i = n; i > 0; --i)
        if (s[i - 1] == L'\\') return i - 1;
    return n;
}

// The length of the part of `path` that names its root: "C:\" (3), or
// "\\server\share\" up to and with the share's backslash; 0 for anything else.
size_t rootLength(const wchar_t* path, size_t n) {
    if (n >= 3 && path[1] == L':' && path[2] == L'\\') return 3;
    if (n < 2 || path[0] != L'\\' || path[1] != L'\\') return 0;
    size_t separators = 0;
    for (size_t i = 2; i < n; ++i)
        if (path[i] == L'\\' && ++separators == 2) return i + 1;
    return n;  // the share itself
}

}  // namespace

WideText ownCompanyFolder(const wchar_t* installFolder, const wchar_t* company) {
    size_t n = wideLength(installFolder);
    while (n > 0 && installFolder[n - 1] == L'\\') --n;  // "E:\\a\\" is E:\\a
    const size_t cut = lastBackslash(installFolder, n);
    const size_t root = rootLength(installFolder, n);
    // The parent must be a folder of its own below the root: "C:\Tools" has
    // none, only the drive.
    if (wideLength(company) == 0 || root == 0 || cut == n || cut < root) return WideText();
    WideText parent(installFolder, cut);
    const size_t nameStart = lastBackslash(installFolder, cut) + 1;
    if (nameStart < root) return WideText();
    WideText name(installFolder + nameStart, cut - nameStart);
    return samePath(name, company) ? parent : WideText();
}

List<RemovalAction> planRemoval(const InstallList& list, const wchar_t* installFolder, const wchar_t* desktopFolder) {
    List<RemovalAction> plan;
    auto add = [&](RemovalKind kind, WideText path, WideText hive = WideText()) {
        plan.append({kind, static_cast<WideText&&>(path), static_cast<WideText&&>(hive)});
    };
    auto inFolder = [&](const WideText& relative) { return wideConcat({installFolder, L"\\", relative}); };

    for (const WideText& path : list.paths)
        if (!isFolder(path)) add(RemovalKind::CheckFree, inFolder(path));
    for (const WideText& path : list.paths)
        if (!isFolder(path)) add(RemovalKind::RemoveFile, inFolder(path));
    for (const ListedShortcut& shortcut : list.shortcuts) add(RemovalKind::RemoveShortcut, shortcut.path);
    if (list.earlierVersion && wideLength(desktopFolder))
        add(RemovalKind::RemoveShortcut, wideConcat({desktopFolder, L"\\", list.name, L".lnk"}));
    int deepest = 0;
    for (const WideText& path : list.paths)
        if (isFolder(path) && depth(path) > deepest) deepest = depth(path);
    for (int d = deepest; d >= 1; --d)
        for (const WideText& path : list.paths)
            if (isFolder(path) && depth(path) == d) add(RemovalKind::RemoveFolder, inFolder(path));
    add(RemovalKind::RemoveEntry, WideText(list.key), WideText(list.hive));
    add(RemovalKind::RemoveList, wideConcat({installFolder, L"\\", kInstallListName}));
    add(RemovalKind::RemoveSelf, wideConcat({installFolder, L"\\", kUninstallerName}));
    add(RemovalKind::RemoveInstallFolder, WideText::of(installFolder));
    WideText company = ownCompanyFolder(installFolder, list.company);
    if (!company.empty()) add(RemovalKind::RemoveCompanyFolder, static_cast<WideText&&>(company));
    return plan;
}
