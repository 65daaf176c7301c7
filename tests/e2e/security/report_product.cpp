// The product of the security tests' installer: it reports the folder it was
// started in, in the file %TEMP%\product-working-folder.txt (UTF-16), and
// ends.
#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    wchar_t folder[MAX_PATH], report[MAX_PATH];
    DWORD n = GetCurrentDirectoryW(MAX_PATH, folder);
    DWORD t = GetTempPathW(MAX_PATH - 32, report);
    if (n == 0 || n >= MAX_PATH || t == 0 || t >= MAX_PATH - 32) return 1;
    lstrcatW(report, L"product-working-folder.txt");
    HANDLE file = CreateFileW(report, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 1;
    DWORD written = 0;
    BOOL ok = WriteFile(file, folder, n * sizeof(wchar_t), &written, nullptr);
    CloseHandle(file);
    return ok ? 0 : 1;
}
