// The programs running from an install folder: the process snapshot, the
// Restart Manager, and the requests to close.
#include "app/running_product.h"

#include <windows.h>
#include <restartmanager.h>
#include <tlhelp32.h>

#include <cstdlib>

#include "app/run_log.h"
#include "app/texts.h"
#include "runtime/owners.h"

namespace {

void logPrograms(const char* what, const List<RunningProgram>& running) {
    for (const RunningProgram& program : running) logLine({what, program.name});
}

// How often the programs asked to close are looked for again.
constexpr DWORD kLookAgainMs = 200;

uint64_t fileTime(const FILETIME& t) { return (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime; }

uint64_t startedAt(HANDLE process) {
    FILETIME created, exited, kernel, user;
    return GetProcessTimes(process, &created, &exited, &kernel, &user) ? fileTime(created) : 0;
}

// A process's image path; empty when it cannot be read (a process this
// user may not look into, or one that has ended meanwhile).
WideText imageOf(HANDLE process) {
    wchar_t path[1024];
    DWORD n = sizeof path / sizeof path[0];
    return QueryFullProcessImageNameW(process, 0, path, &n) ? WideText(path, n) : WideText();
}

// --- The Restart Manager ---------------------------------------------------
// Loaded from the system folder by its full path, once: the program imports
// only DLLs every Windows has, and a DLL of that name lying beside it must
// never be loaded. Under Wine its functions answer without knowing any
// process; the snapshot finds them there.

struct RestartManager {
    decltype(&RmStartSession) start = nullptr;
    decltype(&RmEndSession) end = nullptr;
    decltype(&RmRegisterResources) add = nullptr;
    decltype(&RmGetList) list = nullptr;
    decltype(&RmShutdown) shutDown = nullptr;
};

template <typename F>
bool lookUp(HMODULE dll, const char* name, F* function) {
    *function = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(dll, name)));
    return *function != nullptr;
}

// Null where Windows has none (or not all of it). The module stays loaded.
const RestartManager* restartManager() {
    static RestartManager rm;
    static bool loaded = false, usable = false;
    if (loaded) return usable ? &rm : nullptr;
    loaded = true;
    wchar_t path[MAX_PATH];
    const wchar_t name[] = L"\\rstrtmgr.dll";
    UINT n = GetSystemDirectoryW(path, MAX_PATH);
    if (n == 0 || n + sizeof name / sizeof name[0] > MAX_PATH) return nullptr;
    lstrcpyW(path + n, name);
    HMODULE dll = LoadLibraryW(path);
    usable = dll && lookUp(dll, "RmStartSession", &rm.start) && lookUp(dll, "RmEndSession", &rm.end) &&
             lookUp(dll, "RmRegisterResources", &rm.add) && lookUp(dll, "RmGetList", &rm.list) &&
             lookUp(dll, "RmShutdown", &rm.shutDown);
    return usable ? &rm : nullptr;
}

// The owner of one Restart Manager session, ended when it goes.
class RestartSession {
public:
    explicit RestartSession(const RestartManager& rm) : rm_(rm) {
        wchar_t key[CCH_RM_SESSION_KEY + 1] = {};
        started_ = rm_.start(&handle_, 0, key) == ERROR_SUCCESS;
    }
    ~RestartSession() {
        if (started_) rm_.end(handle_);
    }
    RestartSession(const RestartSession&) = delete;
    RestartSession& operator=(const RestartSession&) = delete;
    bool started() const { return started_; }
    DWORD handle() const { return handle_; }

private:
    const RestartManager& rm_;
    DWORD handle_ = 0;
    bool started_ = false;
};

// The program files of `folder` and of the folders below it. Links and
// junctions are not followed: what they lead to is not the folder's.
void addProgramFiles(const WideText& folder, List<WideText>* files) {
    WIN32_FIND_DATAW found;
    FindHandle search(FindFirstFileExW(wideConcat({folder, L"\\*"}), FindExInfoBasic, &found, FindExSearchNameMatch,
                                       nullptr, FIND_FIRST_EX_LARGE_FETCH));
    if (!search) return;
    do {
        const wchar_t* name = found.cFileName;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            const bool dots = name[0] == L'.' && (name[1] == 0 || (name[1] == L'.' && name[2] == 0));
            if (!dots && !(found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
                addProgramFiles(wideConcat({folder, L"\\", name}), files);
        } else if (isProgramFileName(name)) {
            files->append(wideConcat({folder, L"\\", name}));
        }
    } while (FindNextFileW(search.get(), &found));
}

// The processes that hold a program file of the folder, as the Restart
// Manager knows them. One whose image can be read and lies elsewhere only
// has the file open; the shell and the system's critical processes are
// never the product.
void addHolders(const wchar_t* folder, DWORD self, List<RunningProgram>* found) {
    // A fresh install folder holds no program: the Restart Manager is not
    // even loaded then.
    List<WideText> files;
    addProgramFiles(WideText::of(folder), &files);
    if (!files.count()) return;
    const RestartManager* rm = restartManager();
    if (!rm) return;
    RestartSession session(*rm);
    HeapBuffer<const wchar_t*> names(static_cast<const wchar_t**>(std::malloc(files.count() * sizeof(const wchar_t*))));
    if (!session.started() || !names) return;
    for (size_t i = 0; i < files.count(); ++i) names.get()[i] = files[i];
    if (rm->add(session.handle(), static_cast<UINT>(files.count()), names.get(), 0, nullptr, 0, nullptr) !=
        ERROR_SUCCESS)
        return;
    // Asked again while the list grows between the calls.
    HeapBuffer<RM_PROCESS_INFO> apps;
    UINT needed = 0, count = 0;
    DWORD reasons = 0, answer = ERROR_MORE_DATA;
    for (int attempt = 0; attempt < 4 && answer == ERROR_MORE_DATA; ++attempt) {
        count = needed;
        apps.reset(count ? static_cast<RM_PROCESS_INFO*>(std::malloc(count * sizeof(RM_PROCESS_INFO))) : nullptr);
        if (count && !apps) return;
        answer = rm->list(session.handle(), &needed, &count, apps.get(), &reasons);
    }
    if (answer != ERROR_SUCCESS || !apps) return;
    for (UINT i = 0; i < count; ++i) {
        const RM_PROCESS_INFO& app = apps.get()[i];
        const DWORD id = app.Process.dwProcessId;
        if (id == self || app.ApplicationType == RmExplorer || app.ApplicationType == RmCritical) continue;
        OwnedHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id));
        WideText image = process ? imageOf(process.get()) : WideText();
        if (!image.empty() && !imageLiesIn(image, folder)) continue;
        addRunningProgram(found, id, fileTime(app.Process.ProcessStartTime), image.empty() ? app.strAppName : image);
    }
}

// The Restart Manager's request to close, without force, to exactly these
// processes (named with their creation times, so that an id taken over by
// another process meanwhile is not asked).
void shutDown(const List<RunningProgram>& running) {
    const RestartManager* rm = restartManager();
    if (!rm) return;
    HeapBuffer<RM_UNIQUE_PROCESS> apps(
        static_cast<RM_UNIQUE_PROCESS*>(std::malloc(running.count() * sizeof(RM_UNIQUE_PROCESS))));
    if (!apps) return;
    UINT count = 0;
    for (const RunningProgram& program : running) {
        if (!program.started) continue;
        RM_UNIQUE_PROCESS& app = apps.get()[count++];
        app.dwProcessId = program.processId;
        app.ProcessStartTime.dwLowDateTime = static_cast<DWORD>(program.started);
        app.ProcessStartTime.dwHighDateTime = static_cast<DWORD>(program.started >> 32);
    }
    RestartSession session(*rm);
    if (count && session.started() &&
        rm->add(session.handle(), 0, nullptr, count, apps.get(), 0, nullptr) == ERROR_SUCCESS)
        rm->shutDown(session.handle(), RmShutdownOnlyRegistered, nullptr);
}

// WM_CLOSE to a visible top-level window of one of the programs: what the
// close mark or Alt+F4 would do. Hidden windows are left alone: closing
// one would only destroy some helper of the program's.
BOOL CALLBACK askToClose(HWND window, LPARAM programs) {
    if (!IsWindowVisible(window)) return TRUE;
    DWORD id = 0;
    GetWindowThreadProcessId(window, &id);
    for (const RunningProgram& program : *reinterpret_cast<const List<RunningProgram>*>(programs))
        if (program.processId == id) PostMessageW(window, WM_CLOSE, 0, 0);
    return TRUE;
}

}  // namespace

List<RunningProgram> runningPrograms(const wchar_t* folder) {
    List<RunningProgram> found;
    const DWORD self = GetCurrentProcessId();
    OwnedHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof entry;
    if (snapshot && Process32FirstW(snapshot.get(), &entry)) {
        do {
            if (entry.th32ProcessID == self || entry.th32ProcessID == 0) continue;
            OwnedHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID));
            if (!process) continue;
            WideText image = imageOf(process.get());
            if (imageLiesIn(image, folder)) addRunningProgram(&found, entry.th32ProcessID, startedAt(process.get()), image);
        } while (Process32NextW(snapshot.get(), &entry));
    }
    addHolders(folder, self, &found);
    return found;
}

RunningEnd untilNoneRuns(const wchar_t* folder, bool closeFirst, const RunningQuestions& questions) {
    List<RunningProgram> running = runningPrograms(folder);
    if (!running.count()) return RunningEnd::NoneLeft;
    if (closeFirst) {
        logPrograms(kLogClosingProduct, running);
        if (questions.closing) questions.closing(questions.context);
        running = closeRunningPrograms(folder, running);
    }
    while (running.count()) {
        logPrograms(kLogProductRunning, running);
        if (!questions.retry) return RunningEnd::StillRunning;
        if (!questions.retry(questions.context, running)) return RunningEnd::Cancelled;
        running = runningPrograms(folder);
    }
    logLine({kLogProductClosed});
    return RunningEnd::NoneLeft;
}

List<RunningProgram> closeRunningPrograms(const wchar_t* folder, const List<RunningProgram>& running) {
    const DWORD start = GetTickCount();
    EnumWindows(askToClose, reinterpret_cast<LPARAM>(&running));
    shutDown(running);
    List<RunningProgram> left = runningPrograms(folder);
    while (left.count() && GetTickCount() - start < kCloseWaitMs) {
        Sleep(kLookAgainMs);
        left = runningPrograms(folder);
    }
    return left;
}
