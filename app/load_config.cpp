// The image's load configuration, found by the loader through the image's
// load-configuration data directory (set after the link from the map, see
// cmake/set_load_config.py): its one setting that matters here makes every
// DLL that the program's imports bring in come from the system folder.
#include <windows.h>

#include <cstddef>

namespace {
constexpr WORD kSearchSystem32 = 0x800;  // LOAD_LIBRARY_SEARCH_SYSTEM32

constexpr IMAGE_LOAD_CONFIG_DIRECTORY loadConfiguration() {
    IMAGE_LOAD_CONFIG_DIRECTORY c = {};
    c.Size = sizeof c;
    c.Reserved1 = kSearchSystem32;  // DependentLoadFlags
    return c;
}
}  // namespace

// mingw's header still calls DependentLoadFlags "Reserved1".
#ifdef _WIN64
static_assert(offsetof(IMAGE_LOAD_CONFIG_DIRECTORY, Reserved1) == 0x4E, "DependentLoadFlags");
#else
static_assert(offsetof(IMAGE_LOAD_CONFIG_DIRECTORY, Reserved1) == 0x36, "DependentLoadFlags");
#endif

// A constant expression: the structure is in the image's data as linked.
extern "C" __attribute__((used)) const IMAGE_LOAD_CONFIG_DIRECTORY _load_config_used =
    loadConfiguration();
