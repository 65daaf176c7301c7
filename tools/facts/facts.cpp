// facts: prints, as JSON, what deployment tools know of the installer and
// its uninstaller (app/deployment.h): the exit codes with winget's names for
// them, the switches of each program, and the installed-apps entry's key.
// The packing command writes winget's manifest from it, and the tests hold
// the documentation's tables to it.
#include <cstdio>
#include <string>

#include "app/deployment.h"

namespace {

std::string quoted(const char* s) {
    std::string out = "\"";
    for (; s && *s; ++s) {
        if (*s == '"' || *s == '\\') out += '\\';
        out += *s;
    }
    return out + "\"";
}

std::string narrow(const wchar_t* s) {
    std::string out;
    for (; *s; ++s) out += static_cast<char>(*s);  // the key's texts are ASCII
    return out;
}

void printSwitches(const char* program, uint32_t accepted, bool last) {
    std::printf("    %s: [\n", quoted(program).c_str());
    bool first = true;
    for (const SwitchFact& s : kSwitches) {
        if (!(s.bit & accepted)) continue;
        std::printf("%s      {\"name\": %s, \"value\": %s, \"meaning\": %s}", first ? "" : ",\n",
                    quoted((std::string("/") + s.name).c_str()).c_str(), s.value ? quoted(s.value).c_str() : "null",
                    quoted(s.meaning).c_str());
        first = false;
    }
    std::printf("\n    ]%s\n", last ? "" : ",");
}

}  // namespace

int main() {
    std::printf("{\n  \"exit_codes\": [\n");
    bool first = true;
    for (const ExitCodeFact& e : kExitCodes) {
        std::printf("%s    {\"code\": %d, \"winget\": %s, \"meaning\": %s}", first ? "" : ",\n", e.code,
                    e.winget ? quoted(e.winget).c_str() : "null", quoted(e.meaning).c_str());
        first = false;
    }
    std::printf("\n  ],\n");
    std::printf("  \"uninstall_key\": {\"parent\": %s, \"join\": %s},\n",
                quoted(narrow(kUninstallKeyParent).c_str()).c_str(), quoted(narrow(kUninstallKeyJoin).c_str()).c_str());
    std::printf("  \"switches\": {\n");
    printSwitches("installer", kInstallerSwitches, false);
    printSwitches("uninstaller", kUninstallerSwitches, true);
    std::printf("  }\n}\n");
    return 0;
}
