// The name rules: which item names (UTF-8) Windows can hold as files and
// folders.
#include <gtest/gtest.h>

#include "unzip/item_name.h"

namespace {

TEST(NameFault, TableOfNames) {
    struct Case {
        const char* name;
        NameFault fault;
    } cases[] = {
        {"readme.txt", NameFine},
        {u8"配置/默认设置.ini", NameFine},
        {u8"S\u00f8ren \U0001F600/\u4e85.txt", NameFine},  // no byte of a sequence is "|" or "\\"
        {"sub/", NameFine},              // a folder item's trailing separator
        {"", NameFine},
        {"console.log", NameFine},       // longer than a device name
        {"COM10", NameFine},
        {"COM0", NameFine},
        {"nulx", NameFine},
        {"a.nul", NameFine},             // the device must be the base name
        {"NUL", NameDevice},
        {"nul.txt", NameDevice},
        {"sub/NUL", NameDevice},
        {"COM1", NameDevice},
        {"com1.txt", NameDevice},
        {"sub/COM1.dat", NameDevice},
        {"aux.txt", NameDevice},
        {"LPT1", NameDevice},
        {"lpt9.log", NameDevice},
        {"PRN", NameDevice},
        {"Con.tar.gz", NameDevice},
        {"nul .txt", NameDevice},
        {"CONIN$", NameDevice},
        {"conout$.txt", NameDevice},
        {u8"配置/aux.dat", NameDevice},
        {"nul/readme.txt", NameDevice},  // a folder named after a device
        {"name.", NameTrailingDotOrSpace},
        {"name ", NameTrailingDotOrSpace},
        {"NUL.", NameTrailingDotOrSpace},
        {"dots./file", NameTrailingDotOrSpace},
        {"a<b", NameForbiddenCharacter},
        {"a>b", NameForbiddenCharacter},
        {"file.txt:stream", NameForbiddenCharacter},
        {"C:x", NameForbiddenCharacter},
        {"say\"hi\"", NameForbiddenCharacter},
        {"a|b", NameForbiddenCharacter},
        {"what?", NameForbiddenCharacter},
        {"star*", NameForbiddenCharacter},
        {"tab\there", NameForbiddenCharacter},
        {"sub\x01/x", NameForbiddenCharacter},
    };
    for (const Case& c : cases) EXPECT_EQ(nameFault(c.name), c.fault) << c.name;
}

}  // namespace
