// One of the demo product's libraries. The build makes three of them from
// this source (zvcore, zvimage, zvnet), each with its own ZV_MODULE name and
// version; the product's program loads whichever it finds beside itself and
// lists them in its window.
#include <windows.h>

#include <cstdint>

#ifndef ZV_MODULE
#error "ZV_MODULE names the library"
#endif
#define ZV_WIDEN2(x) L##x
#define ZV_WIDEN(x) ZV_WIDEN2(x)

extern "C" {

__declspec(dllexport) const wchar_t* zvModuleName() { return ZV_WIDEN(ZV_MODULE); }

__declspec(dllexport) const wchar_t* zvModuleVersion() { return ZV_WIDEN(ZV_VERSION); }
}

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
