// After a successful installation: the uninstaller, the install list and the
// installed-apps entry.
#include <windows.h>

#include "app/install_rules.h"
#include "app/product.h"
#include "app/registration.h"
#include "data/embedded.h"
#include "runtime/owners.h"
#include "runtime/wide.h"
#include "runtime/write_file.h"

namespace {

// Opens or creates the key under HKEY_CURRENT_USER at the parent path joined with the list's key.
// Every value is tried even after one fails, and the answer is false if any write failed.
bool writeEntry(const InstallList& list, const UninstallEntry& entry) {
    RegistryKey key;
    Text path = concat({kUninstallKeyParent, list.key.get()});
    if (RegCreateKeyExW(HKEY_CURRENT_USER, WideText(path.get()), 0, nullptr, 0, KEY_SET_VALUE, nullptr, key.out(),
                        nullptr) != ERROR_SUCCESS)
        return false;
    bool written = true;
    for (const EntryValue& v : entry.values) {
        WideText name(v.name);
        LONG result;
        if (v.isNumber) {
            DWORD number = v.number;
            result = RegSetValueExW(key.get(), name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number),
                                    sizeof number);
        } else {
            WideText text(v.text.get());
            // The REG_SZ size includes the terminating NUL.
            result = RegSetValueExW(key.get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.get()),
                                    static_cast<DWORD>((wcslen(text) + 1) * sizeof(wchar_t)));
        }
        written = written && result == ERROR_SUCCESS;
    }
    return written;
}

}  // namespace

bool registerInstallation(const char* folder) {
    // With no embedded uninstaller, nothing is written.
    if (byteSetLength(&uninstallerProgram) == 0) return false;
    const BrandRow* row = findBrandRow(brandNumberRecord);
    const char* companyFolder = row ? row->companyFolder : nullptr;
    // The uninstaller comes first. If it fails, no list and no entry are written.
    if (!writeFile(concat({folder, "\\", kUninstallerName}).get(), {&uninstallerProgram})) return false;

    InstallList list;
    // Its answer is ignored. An earlier list's paths and shortcuts carry over, and the header
    // fields are set over them next.
    readInstallList(folder, &list);  // an earlier installation's, if any
    list.key = uninstallKeyName(companyFolder, productName.get());
    list.name = Text(productName.get());
    Text company(companyFolder);
    // The trailing backslash is dropped from the company folder's name.
    list.company = endsWithBackslash(company.get()) ? leftBytes(company.get(), company.size() - 1) : company;
    uint64_t bytes = 0;
    addArchiveItems(productArchive.data, byteSetLength(&productArchive), &list, &bytes);
    // The answer is ignored, so a damaged archive still counts the bytes of the items read before
    // the damage. The uninstaller's own size is added to the total.
    bytes += byteSetLength(&uninstallerProgram);
    if (!writeInstallList(folder, list)) return false;

    Text version, publisher;
    splitIdentity(productIdentity.data, byteSetLength(&productIdentity), companyFolder, &version, &publisher);
    SYSTEMTIME today;
    GetLocalTime(&today);
    EntryFacts facts = {productName.get(), version.get(), publisher.get(), folder, bytes,
                        today.wYear, today.wMonth, today.wDay};
    // The entry is written only after the list has been written.
    return writeEntry(list, makeUninstallEntry(facts));
}
