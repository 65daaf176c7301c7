#pragma once
// Where the installer's process may load DLLs from. Installers are started
// from download folders, where anyone's DLL may lie beside them.

// Restricts the search for DLLs loaded by name to the system folder and loads
// from there, at once, the DLLs that Windows' own components (the folder
// browser, shell links, message boxes, theming) would otherwise look up
// beside the program later on. Call first thing, before any window or COM.
void restrictDllSearch();
