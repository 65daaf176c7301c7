// The step that leaves what the installation's removal needs: the
// uninstaller and the install list in the install folder, and the
// installed-apps entry of the installation's scope. An installer packed
// without an uninstaller leaves none of them. What cannot be written is
// logged; the installation stands.
#include <windows.h>

#include "app/install_list_file.h"
#include "app/installed_entry.h"
#include "app/install_run.h"
#include "app/run_log.h"
#include "app/shell_link.h"
#include "app/texts.h"
#include "data/embedded.h"
#include "runtime/write_file.h"

namespace {

// The uninstaller, the list (what an earlier installation into this folder
// listed, then what this one made), then the entry the list names.
bool registerRun(InstallRun& run) {
    const ProductIdentity& id = *run.product;
    InstallList list;
    // An earlier version listed no shortcuts but always made this one.
    if (readInstallList(run.folder, &list) && list.earlierVersion)
        addShortcut(&list, L"desktop", wideConcat({desktopFolder(), L"\\", list.name, L".lnk"}));
    list.key = entryKeyOf(id);
    list.hive = WideText::of(hiveName(run.scope));
    list.name = id.product;
    list.company = id.company;
    list.earlierVersion = false;
    mergeInstallList(&list, run.made);
    uint64_t bytes = 0;
    addArchiveItems(productArchive.data, byteSetLength(&productArchive), &list, &bytes);
    bytes += byteSetLength(&uninstallerProgram);

    SYSTEMTIME today;
    GetLocalTime(&today);
    EntryFacts facts = {id.product, id.version, id.publisher, run.folder, bytes, today.wYear, today.wMonth, today.wDay};
    return writeFile(wideConcat({run.folder, L"\\", kUninstallerName}), {&uninstallerProgram}) &&
           writeInstallList(run.folder, list) && writeEntry(run.scope, list.key, makeUninstallEntry(facts));
}

bool registerInstallation(InstallRun& run) {
    if (byteSetLength(&uninstallerProgram) == 0) return true;
    logLine({registerRun(run) ? kLogRegistered : kLogNotRegistered, run.folder});
    return true;
}

}  // namespace

const InstallStep kRegisterStep = {registerInstallation, nullptr};
