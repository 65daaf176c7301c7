// The uninstaller: removes what the product's installations made, as the
// install list beside it says (removal_plan.h), in UTF-16 throughout, from
// the scope the list names. Exit codes: 0 removed, 1602 the user said No
// (or Cancel while the product runs), 32 with /S while the product runs
// from the install folder, 1603 something could not be removed (the list
// then stays for another try), 740 an installation for every user without
// an elevated administrator under /S, 87 a bad switch.
#include <windows.h>
#include <objbase.h>

#include "app/command_line.h"
#include "app/elevation.h"
#include "app/hardening.h"
#include "app/install_list_file.h"
#include "app/installed_entry.h"
#include "app/run_log.h"
#include "app/running_product.h"
#include "app/shell_link.h"
#include "app/texts.h"
#include "runtime/owners.h"
#include "uninstall/removal_plan.h"

namespace {

struct Run {
    bool silent = false;             // /S: no box at all
    bool closeApplications = false;  // /CLOSEAPPLICATIONS
    bool listed = false;             // the install list was read
    WideText self;                   // this program's file
    WideText folder;                 // the install folder, no trailing backslash
    InstallList list;
};

int box(const Run& run, const WideText& text, UINT flags) {
    if (run.silent) return IDOK;
    return MessageBoxW(nullptr, text, WideText(kUninstallTitle), flags | MB_TASKMODAL);
}

bool exists(const wchar_t* path) { return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES; }

// True when no other process holds the file open: it can then be deleted.
bool nobodyHolds(const wchar_t* path) {
    OwnedHandle file(CreateFileW(path, DELETE, 0, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    return file.held() || GetLastError() != ERROR_SHARING_VIOLATION;
}

bool deleteFile(const wchar_t* path) {
    DWORD attributes = GetFileAttributesW(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) return true;  // already gone
    if (attributes & FILE_ATTRIBUTE_READONLY) SetFileAttributesW(path, FILE_ATTRIBUTE_NORMAL);
    return DeleteFileW(path) != 0;
}

// Wide prefix test, letter case aside.
bool pathStartsWith(const wchar_t* path, const wchar_t* prefix) {
    size_t n = wideLength(prefix);
    return wideLength(path) >= n &&
           CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE, path, static_cast<int>(n), prefix, static_cast<int>(n)) ==
               CSTR_EQUAL;
}

// A shortcut the installation made, when it still starts a program in the
// install folder: one the user has pointed elsewhere is theirs.
void removeShortcut(const Run& run, const wchar_t* lnk) {
    WideText target = shortcutTarget(lnk);
    if (!target.empty() && pathStartsWith(target, wideConcat({run.folder, L"\\"})) && DeleteFileW(lnk))
        logLine({kLogRemoved, lnk});
}

// The entry in the hive the list names; one already gone counts as removed.
bool removeEntry(const wchar_t* hive, const wchar_t* key) {
    InstallScope scope;
    const long result = scopeOfHive(hive, &scope) ? deleteEntry(scope, key) : ERROR_BAD_PATHNAME;
    const wchar_t* shown = result != ERROR_BAD_PATHNAME ? hiveLongName(scope) : hive;
    WideText path = wideConcat({shown, L"\\", kUninstallKeyParent, key});
    if (result == ERROR_SUCCESS) logLine({kLogRemoved, path});
    else logWindowsError({kLogNotRemoved, path}, static_cast<uint32_t>(result));
    return result == ERROR_SUCCESS;
}

// The uninstaller's own file. Windows (and Wine) keep the file of a running
// program, but let it be renamed on its volume: it goes to the temporary
// folder, and the system's command processor, waiting for this process's
// end (its input pipe closes then), deletes it there. On another volume it
// stays in place and the command processor also removes the then empty
// install and company folders. Where a running program's file can be
// deleted, it simply is.
void removeSelf(const Run& run) {
    if (DeleteFileW(run.self)) return;
    wchar_t temp[MAX_PATH], moved[MAX_PATH];
    DWORD n = GetTempPathW(MAX_PATH, temp);
    if (n == 0 || n >= MAX_PATH || !GetTempFileNameW(temp, L"zvu", 0, moved)) return;
    const bool outOfFolder = MoveFileExW(run.self, moved, MOVEFILE_REPLACE_EXISTING) != 0;
    if (!outOfFolder) DeleteFileW(moved);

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
    // The pipe's end, then a second's pause (ping, as the command processor
    // has no other): the system closes a process's handles before it lets go
    // of its program's file.
    WideText command = wideConcat({L"\"", system, L"\\cmd.exe\" /d /q /c \"set /p x= & ping -n 2 127.0.0.1 >nul & del /f /q \"",
                                   outOfFolder ? moved : run.self.c_str(), L"\" 2>nul"});
    if (!outOfFolder) {
        command = wideConcat({command, L" & rd \"", run.folder, L"\" 2>nul"});
        WideText company = ownCompanyFolder(run.folder, run.list.company);
        if (!company.empty()) command = wideConcat({command, L" & rd \"", company, L"\" 2>nul"});
    }
    command = wideConcat({command, L"\""});
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    startup.hStdInput = readEnd;
    PROCESS_INFORMATION process = {};
    // The command line is our own copy, which Windows may change.
    if (CreateProcessW(nullptr, const_cast<wchar_t*>(command.c_str()), nullptr, nullptr, TRUE,
                       CREATE_NO_WINDOW | DETACHED_PROCESS, nullptr, system, &startup, &process)) {
        OwnedHandle thread(process.hThread), started(process.hProcess);
    }
}

bool removeFolder(const wchar_t* folder) {
    if (RemoveDirectoryW(folder)) {
        logLine({kLogRemoved, folder});
        return true;
    }
    if (exists(folder)) logLine({kUninstallLogKept, folder});
    return false;
}

// Stops at the first file another process holds: nothing is touched then.
const RemovalAction* firstHeldFile(const List<RemovalAction>& plan) {
    for (const RemovalAction& action : plan)
        if (action.kind == RemovalKind::CheckFree && !nobodyHolds(action.path)) return &action;
    return nullptr;
}

// Before anything is removed, no program may run from the install folder
// (running_product.h): the box asks the user to close them (Retry looks
// again), and /S ends. Answers ExitInstalled to go on, or the exit code.
bool userRetries(void* run, const List<RunningProgram>& running) {
    WideText text = wideConcat({WideText(kProductRunning), runningProgramNames(running), WideText(kProductRunningUninstall)});
    return box(*static_cast<const Run*>(run), text, MB_RETRYCANCEL | MB_ICONWARNING) == IDRETRY;
}

DWORD untilNoProgramRuns(Run& run) {
    const RunningQuestions questions = {nullptr, run.silent ? nullptr : userRetries, &run};
    switch (untilNoneRuns(run.folder, run.closeApplications, questions)) {
    case RunningEnd::NoneLeft:
        return ExitInstalled;
    case RunningEnd::StillRunning:
        return ExitProductRunning;
    case RunningEnd::Cancelled:
        logLine({kUninstallUserSaidNo});
        return ExitUserEnded;
    }
    return ExitFailed;
}

// Carries out the plan; false, with the message in *blocked, when a file or
// the entry could not be removed.
bool carryOut(Run& run, const List<RemovalAction>& plan, WideText* blocked) {
    if (const RemovalAction* held = firstHeldFile(plan)) {
        *blocked = held->path;
        return false;
    }
    for (const RemovalAction& action : plan) {
        switch (action.kind) {
        case RemovalKind::CheckFree:
            break;
        case RemovalKind::RemoveFile:
            if (!deleteFile(action.path)) {
                *blocked = action.path;
                return false;
            }
            logLine({kLogRemoved, action.path});
            break;
        case RemovalKind::RemoveShortcut:
            removeShortcut(run, action.path);
            break;
        case RemovalKind::RemoveFolder:
            removeFolder(action.path);
            break;
        case RemovalKind::RemoveEntry:
            if (!removeEntry(action.hive, action.path)) return false;
            break;
        case RemovalKind::RemoveList:
            deleteFile(action.path);
            break;
        case RemovalKind::RemoveSelf:
            removeSelf(run);
            break;
        case RemovalKind::RemoveInstallFolder:
        case RemovalKind::RemoveCompanyFolder:
            // The company folder only when the install folder went.
            if (!removeFolder(action.path)) return true;
            break;
        }
    }
    return true;
}

// An installation for every user is removed by an elevated administrator:
// the uninstaller asks for one with a window, and ends with 740 under /S.
ScopeAction elevationFor(const Run& run) {
    InstallScope scope = InstallScope::CurrentUser;
    scopeOfHive(run.list.hive, &scope);
    const uint32_t switches = scope == InstallScope::AllUsers ? uint32_t{SwitchAllUsers} : 0u;
    return decideScope(switches, !run.silent, processTokenFacts(), restartedForElevation()).action;
}

DWORD uninstall(Run& run) {
    if (!run.listed) {
        WideText message = wideConcat({WideText(kUninstallNoList), run.folder, L"\\", kInstallListName});
        logLine({message});
        box(run, message, MB_OK | MB_ICONERROR);
        return ExitFailed;
    }
    if (elevationFor(run) == ScopeAction::NeedsElevation) {
        logLine({kLogNeedsElevation});
        return ExitNeedsElevation;
    }
    const WideText& name = run.list.name;
    if (!run.silent &&
        box(run, wideConcat({WideText(kUninstallAskBefore), name, WideText(kUninstallAskAfter)}),
            MB_YESNO | MB_ICONQUESTION) != IDYES) {
        logLine({kUninstallUserSaidNo});
        return ExitUserEnded;
    }
    if (DWORD code = untilNoProgramRuns(run)) return code;
    WideText blocked;
    if (!carryOut(run, planRemoval(run.list, run.folder, desktopFolder()), &blocked)) {
        WideText message = blocked.empty()
                               ? WideText(kUninstallEntryKept)
                               : wideConcat({WideText(kUninstallInUse), blocked, WideText(kUninstallRetryBefore), name,
                                             WideText(kUninstallRetryAfter)});
        logLine({message});
        box(run, message, MB_OK | MB_ICONERROR);
        return ExitFailed;
    }
    WideText message = wideConcat({name, WideText(kUninstallDone)});
    if (exists(run.folder)) {
        message = wideConcat({message, WideText(kUninstallFolderKept), run.folder});
        logLine({kUninstallLogKept, run.folder});
    }
    box(run, message, MB_OK | MB_ICONINFORMATION);
    return ExitInstalled;
}

// The switches; false for a bad command line.
bool takeCommandLine(Run& run, CommandLine* line) {
    if (parseArguments(argumentsOf(GetCommandLineW()), kUninstallerSwitches, line) != CommandLineOk) return false;
    run.silent = (line->given & SwitchVerySilent) != 0;
    run.closeApplications = (line->given & SwitchCloseApplications) != 0;
    return true;
}

// This program's file and the install folder it lies in.
bool findSelf(Run& run) {
    wchar_t self[MAX_PATH];
    DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return false;
    run.self = WideText(self, n);
    size_t cut = n;
    while (cut > 0 && self[cut - 1] != L'\\') --cut;
    run.folder = WideText(self, cut ? cut - 1 : 0);
    return true;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    restrictDllSearch();
    Run run;
    CommandLine line;
    if (!takeCommandLine(run, &line)) ExitProcess(ExitBadCommandLine);
    const bool found = findSelf(run);
    // Out of the install folder, so that it can be removed.
    wchar_t system[MAX_PATH];
    if (GetSystemDirectoryW(system, MAX_PATH)) SetCurrentDirectoryW(system);
    CoInitialize(nullptr);
    run.listed = found && readInstallList(run.folder, &run.list);
    // The elevated copy writes the log: this process only waits for it.
    if (run.listed && elevationFor(run) == ScopeAction::RestartElevated) ExitProcess(restartElevated());
    if (!line.log.empty() && !openRunLog(line.log.p, line.log.n)) ExitProcess(ExitBadCommandLine);
    DWORD code = found ? uninstall(run) : DWORD{ExitFailed};
    closeRunLog(static_cast<int32_t>(code));
    ExitProcess(code);
}
