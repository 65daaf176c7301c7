#pragma once
// The programs that run from an install folder, found before anything in it
// is replaced or removed, and asked to close when the user or the
// administrator says so. Two sources, joined: a snapshot of the processes
// with each one's image path (every Windows, and Wine), and Windows' Restart
// Manager, asked which processes hold the folder's program files (it also
// knows processes whose image this user may not read: another user's). A
// process whose image lies elsewhere (one that merely has a file open) is
// not the product: what it holds ends the run as any file in use does.
// Nothing is ever ended by force. Win32; the path rule is plain code
// (running_rules.h).
#include <cstdint>

#include "app/running_rules.h"
#include "runtime/list.h"

// How long the programs asked to close are waited for.
constexpr uint32_t kCloseWaitMs = 30000;

// The programs running from `folder` (or a folder below it), this process
// aside, in the order found.
List<RunningProgram> runningPrograms(const wchar_t* folder);

// Asks the programs `running` found in `folder` to close: WM_CLOSE to each
// one's visible top-level windows without an owner, then the Restart
// Manager's shutdown without force where it is available. Waits until they
// have ended, at most kCloseWaitMs, and answers what runs from the folder
// then.
List<RunningProgram> closeRunningPrograms(const wchar_t* folder, const List<RunningProgram>& running);

// What the installer and the uninstaller add to the wait below: `closing`
// (may be null) is called before the programs are asked to close; `retry`
// shows the programs still running and answers whether to look again (null:
// nobody is asked, as under /S).
struct RunningQuestions {
    void (*closing)(void* context);
    bool (*retry)(void* context, const List<RunningProgram>& running);
    void* context;
};
enum class RunningEnd { NoneLeft, StillRunning, Cancelled };

// Until no program runs from `folder`: with `closeFirst` (/CLOSEAPPLICATIONS)
// they are first asked to close and waited for; then, while any runs, the
// questions' retry is asked. Every program found is logged, and the end when
// those found are gone.
RunningEnd untilNoneRuns(const wchar_t* folder, bool closeFirst, const RunningQuestions& questions);
