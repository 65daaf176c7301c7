// The uninstaller: removes what the product's installations put into its
// folder (the install list beside it), the desktop shortcut when it still
// points into the folder, the installed-apps entry, the list and itself.
//
// The order keeps a failed run retryable: first every listed file is checked
// for another process holding it (a running product), and nothing is touched
// when one is; then files, the shortcut, folders deepest first, and only at
// the end the entry and the list, so that a run stopped by a file that could
// not be deleted leaves both for the next try. Exit codes: 0 removed, 1602
// the user said No, 1603 something could not be removed, 87 a bad switch.
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <cwchar>

#include "app/command_line.h"
#include "app/hardening.h"
#include "app/registration.h"
#include "app/run_log.h"
#include "app/texts.h"
#include "runtime/owners.h"
#include "runtime/text.h"
#include "runtime/wide.h"

namespace {

// The installer's exit codes, read for a removal.
constexpr DWORD kRemoved = ExitInstalled;
constexpr DWORD kBadCommandLine = ExitBadCommandLine;
constexpr DWORD kUserSaidNo = ExitUserEnded;
constexpr DWORD kNotRemoved = ExitFailed;

// The shell-link class and interfaces, defined here rather than linked from
// libuuid, which brings a whole table of identifiers along.
constexpr CLSID kShellLinkClass = {0x00021401, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr IID kShellLinkW = {0x000214F9, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr IID kPersistFile = {0x0000010B, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

struct Run {
    bool silent = false;  // /S: no box at all
    Text folder;  // the install folder, no trailing backslash
    InstallList list;
};

int box(const Run& run, const char* text, UINT flags) {
    if (run.silent) return IDOK;
    return MessageBoxW(nullptr, WideText(text), WideText(kUninstallTitle), flags | MB_TASKMODAL);
}

bool exists(const char* path) { return GetFileAttributesW(WideText(path)) != INVALID_FILE_ATTRIBUTES; }

// The text before the last backslash (the whole text when there is none).
Text parentOf(const char* path) {
    const char* cut = nullptr;
    for (const char* p = path; *p; p += gbkCharLength(p))
        if (*p == '\\') cut = p;
    return cut ? Text(path, static_cast<size_t>(cut - path)) : Text(path);
}

// The folder above the install folder when it is the product's company
// folder (the installer's default place); empty when the user chose another.
Text ownCompanyFolder(const Run& run) {
    Text company = parentOf(run.folder.get());
    Text name(company.get() + parentOf(company.get()).size() + 1);
    if (run.list.company.empty() || lstrcmpiW(WideText(name.get()), WideText(run.list.company.get())) != 0)
        return Text();
    return company;
}

// True when no other process holds the file open: it can then be deleted.
bool nobodyHolds(const char* path) {
    OwnedHandle file(CreateFileW(WideText(path), DELETE, 0, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                                 nullptr));
    return file.held() || GetLastError() != ERROR_SHARING_VIOLATION;
}

bool deleteFile(const char* path) {
    WideText wide(path);
    DWORD attributes = GetFileAttributesW(wide);
    if (attributes == INVALID_FILE_ATTRIBUTES) return true;  // already gone
    if (attributes & FILE_ATTRIBUTE_READONLY) SetFileAttributesW(wide, FILE_ATTRIBUTE_NORMAL);
    return DeleteFileW(wide) != 0;
}

// Wide prefix test, letter case aside.
bool pathStartsWith(const wchar_t* path, const wchar_t* prefix) {
    size_t n = wcslen(prefix);
    return wcslen(path) >= n &&
           CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE, path, static_cast<int>(n), prefix,
                          static_cast<int>(n)) == CSTR_EQUAL;
}

// The product's desktop shortcut, when it still points into the folder: a
// shortcut the user has pointed elsewhere is theirs.
void removeShortcut(Run& run) {
    wchar_t desktop[MAX_PATH];
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_DESKTOPDIRECTORY, nullptr, 0, desktop))) return;
    Text lnk = concat({fromWide(desktop).get(), "\\", run.list.name.get(), ".lnk"});
    WideText wideLnk(lnk.get());
    ComPtr<IShellLinkW> link;
    ComPtr<IPersistFile> file;
    wchar_t target[MAX_PATH] = {};
    if (FAILED(CoCreateInstance(kShellLinkClass, nullptr, CLSCTX_INPROC_SERVER, kShellLinkW, link.out())) ||
        FAILED(link->QueryInterface(kPersistFile, file.out())) || FAILED(file->Load(wideLnk, STGM_READ)) ||
        FAILED(link->GetPath(target, MAX_PATH, nullptr, 0)))
        return;
    file.reset();
    link.reset();
    Text inside = concat({run.folder.get(), "\\"});
    if (pathStartsWith(target, WideText(inside.get())) && DeleteFileW(wideLnk))
        logLine({kLogRemoved, lnk.get()});
}

// The uninstaller's own file. Windows (and Wine) keep the file of a running
// program, but let it be renamed on its volume: it goes to the temporary
// folder, and the system's command processor, waiting for this process's
// end (its input pipe closes then), deletes it there. On another volume it
// stays in place and the command processor also removes the then empty
// install and company folders. Where a running program's file can be
// deleted, it simply is.
void removeSelf(const Run& run, const wchar_t* self) {
    if (DeleteFileW(self)) return;
    wchar_t temp[MAX_PATH], moved[MAX_PATH];
    DWORD n = GetTempPathW(MAX_PATH, temp);
    if (n == 0 || n >= MAX_PATH || !GetTempFileNameW(temp, L"zvu", 0, moved)) return;
    const bool outOfFolder = MoveFileExW(self, moved, MOVEFILE_REPLACE_EXISTING) != 0;
    if (!outOfFolder) DeleteFileW(moved);
    const wchar_t* doomed = outOfFolder ? moved : self;

    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return;
    // The write end stays open on purpose: the system closes it when this
    // process ends, and the command processor's "set /p" then returns.
    OwnedHandle reader(readEnd);
    SetHandleInformation(writeEnd, HANDLE_FLAG_INHERIT, 0);

    wchar_t system[MAX_PATH];
    UINT s = GetSystemDirectoryW(system, MAX_PATH);
    if (s == 0 || s >= MAX_PATH) return;
    Text gbkDoomed = fromWide(doomed);
    Text company = ownCompanyFolder(run);
    // The pipe's end, then a second's pause (ping, as the command processor
    // has no other): the system closes a process's handles before it lets go
    // of its program's file.
    Text command = concat({"\"", fromWide(system).get(), "\\cmd.exe\" /d /q /c \"set /p x= & ping -n 2 127.0.0.1 >nul & del /f /q \"",
                           gbkDoomed.get(), "\" 2>nul"});
    if (!outOfFolder)
        command = concat({command.get(), " & rd \"", run.folder.get(), "\" 2>nul"});
    if (!outOfFolder && !company.empty()) command = concat({command.get(), " & rd \"", company.get(), "\" 2>nul"});
    command = concat({command.get(), "\""});
    WideText wideCommand(command.get());
    size_t length = wcslen(wideCommand) + 1;
    HeapBuffer<wchar_t> line(static_cast<wchar_t*>(std::malloc(length * sizeof(wchar_t))));
    if (!line) return;
    wcscpy(line.get(), wideCommand);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    startup.hStdInput = readEnd;
    PROCESS_INFORMATION process = {};
    if (CreateProcessW(nullptr, line.get(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW | DETACHED_PROCESS, nullptr,
                       system, &startup, &process)) {
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
}

DWORD uninstall(Run& run, const wchar_t* self) {
    const Text listPath = concat({run.folder.get(), "\\", kInstallListName});
    if (!readInstallList(run.folder.get(), &run.list)) {
        Text message = concat({kUninstallNoList, listPath.get()});
        logLine({message.get()});
        box(run, message.get(), MB_OK | MB_ICONERROR);
        return kNotRemoved;
    }
    const char* name = run.list.name.get();
    if (!run.silent &&
        box(run, concat({kUninstallAskBefore, name, kUninstallAskAfter}).get(), MB_YESNO | MB_ICONQUESTION) != IDYES) {
        logLine({kUninstallUserSaidNo});
        return kUserSaidNo;
    }

    const TextArray order = removalOrder(run.list);
    TextArray files;
    for (int32_t i = 1; i <= order.count(); ++i)
        if (!endsWithBackslash(order.at(i))) files.append(concat({run.folder.get(), "\\", order.at(i)}));
    const char* blocked = nullptr;
    for (int32_t i = 1; i <= files.count() && !blocked; ++i)
        if (!nobodyHolds(files.at(i))) blocked = files.at(i);
    for (int32_t i = 1; i <= files.count() && !blocked; ++i) {
        if (!deleteFile(files.at(i))) blocked = files.at(i);
        else logLine({kLogRemoved, files.at(i)});
    }
    if (blocked) {
        Text message = concat({kUninstallInUse, blocked, kUninstallRetryBefore, name, kUninstallRetryAfter});
        logLine({message.get()});
        box(run, message.get(), MB_OK | MB_ICONERROR);
        return kNotRemoved;
    }

    removeShortcut(run);
    for (int32_t i = 1; i <= order.count(); ++i) {
        if (!endsWithBackslash(order.at(i))) continue;
        Text folder = concat({run.folder.get(), "\\", order.at(i)});
        if (RemoveDirectoryW(WideText(folder.get()))) logLine({kLogRemoved, folder.get()});
        else if (exists(folder.get())) logLine({kUninstallLogKept, folder.get()});
    }
    Text key = concat({kUninstallKeyParent, run.list.key.get()});
    RegDeleteKeyW(HKEY_CURRENT_USER, WideText(key.get()));
    logLine({kLogRemoved, "HKEY_CURRENT_USER\\", key.get()});
    deleteFile(listPath.get());
    removeSelf(run, self);

    Text message = concat({name, kUninstallDone});
    if (RemoveDirectoryW(WideText(run.folder.get()))) {
        logLine({kLogRemoved, run.folder.get()});
        // The company folder above, when it is the product's own and empty.
        Text company = ownCompanyFolder(run);
        if (!company.empty() && RemoveDirectoryW(WideText(company.get())))
            logLine({kLogRemoved, company.get()});
    } else if (exists(run.folder.get())) {
        message = concat({message.get(), kUninstallFolderKept, run.folder.get()});
        logLine({kUninstallLogKept, run.folder.get()});
    }
    box(run, message.get(), MB_OK | MB_ICONINFORMATION);
    return kRemoved;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    restrictDllSearch();
    Run run;
    CommandLine line;
    if (parseArguments(argumentsOf(GetCommandLineW()), SwitchVerySilent | SwitchLog, &line) !=
        CommandLineOk)
        ExitProcess(kBadCommandLine);
    run.silent = (line.given & SwitchVerySilent) != 0;
    if (!line.log.empty() && !openRunLog(line.log.p, line.log.n)) ExitProcess(kBadCommandLine);
    wchar_t self[MAX_PATH];
    DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) ExitProcess(kNotRemoved);
    run.folder = parentOf(fromWide(self).get());
    // Out of the install folder, so that it can be removed.
    wchar_t system[MAX_PATH];
    if (GetSystemDirectoryW(system, MAX_PATH)) SetCurrentDirectoryW(system);
    CoInitialize(nullptr);
    DWORD code = uninstall(run, self);
    closeRunLog(static_cast<int32_t>(code));
    ExitProcess(code);
}
