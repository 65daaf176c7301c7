// The rules of what a packed product may be called and say about itself
// (tools/setrecords/identity_rules): names Windows can hold as folder and
// file names, the path lengths the installer handles, the publisher, the
// window title and the version. Pure rules, built into a test program.
#include "tools/setrecords/identity_rules.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Every name a case gives, with the start of the problem expected ("" when
// the name is fine).
struct NameCase {
    std::string text;
    const char* problem;
};

void expectProblems(const NameCase* cases, size_t count, std::string (*rule)(const std::string&)) {
    for (size_t i = 0; i < count; ++i) {
        SCOPED_TRACE(cases[i].text);
        const std::string problem = rule(cases[i].text);
        // A non-empty expected problem is matched only as the start of the message, so the rule
        // may add detail after it, such as the character it found.
        if (*cases[i].problem) {
            // rfind searching from position 0 returns 0 only when the message begins with the
            // expected text, and npos otherwise; the full message is printed on failure.
            EXPECT_EQ(problem.rfind(cases[i].problem, 0), 0u) << problem;
        } else {
            // An empty expectation needs the exact empty string, not just a message that begins
            // with nothing.
            EXPECT_EQ(problem, "");
        }
    }
}

// Only these leading words are checked, so one constant serves every case that fails for the same
// reason.
constexpr const char* kForbidden = "holds a character Windows does not allow";
constexpr const char* kTrailing = "ends in a dot or a space";
constexpr const char* kDevice = "is a Windows device name";
constexpr const char* kNotUtf8 = "is not UTF-8 text";

// The device rule matches names in any letter case, looks only at the part before the first dot
// with trailing spaces ignored ("nul .txt", "AUX.tar.gz"), and after COM or LPT takes a digit 1-9
// or a superscript one to three. So COM0, COM10, bare LPT, CONSOLE and NULL pass. Control
// characters include DEL and U+0085. The last five cases are malformed UTF-8 byte sequences.
TEST(FolderNames, AnyScriptWindowsCanHold) {
    const NameCase cases[] = {
        {u8"Søren ApS", ""}, {"Acme Tools", ""}, {u8"图片助手", ""}, {u8"Ωmega Просмотр", ""}, {u8"😀 Tools", ""},
        {"a.b", ""}, {" leading space", ""}, {"COM0", ""}, {"COM10", ""}, {"LPT", ""}, {"CONSOLE", ""},
        {"NULL", ""}, {"con-tools", ""}, {"Acme.Tools", ""},
        {"", "is empty"},
        {"A<B", kForbidden}, {"A>B", kForbidden}, {"A:B", kForbidden}, {"A\"B", kForbidden},
        {"A/B", kForbidden}, {"A\\B", kForbidden}, {"A|B", kForbidden}, {"A?B", kForbidden},
        {"A*B", kForbidden}, {"A\tB", kForbidden}, {"A\x1F" "B", kForbidden}, {"A\x7F" "B", kForbidden},
        {u8"A\u0085B", kForbidden},
        {"Acme.", kTrailing}, {"Acme ", kTrailing}, {u8"图片助手.", kTrailing},
        {"CON", kDevice}, {"con", kDevice}, {"Con.txt", kDevice}, {"nul .txt", kDevice}, {"AUX.tar.gz", kDevice},
        {"PRN", kDevice}, {"COM1", kDevice}, {"com9.log", kDevice}, {"LPT1", kDevice}, {"lpt9", kDevice},
        {u8"COM\u00B9", kDevice}, {u8"LPT\u00B3.x", kDevice}, {"CONIN$", kDevice}, {"conout$.txt", kDevice},
        {"\xFF\xFE", kNotUtf8}, {"\xC0\xAF", kNotUtf8}, {"\xED\xA0\x80", kNotUtf8}, {"\xE5\x9B", kNotUtf8},
        {"\xF4\x90\x80\x80", kNotUtf8},
    };
    // std::size gives the array's element count, and the rule is passed as a plain function
    // pointer.
    expectProblems(cases, std::size(cases), folderNameProblem);
}

// The publisher may be empty, unlike a folder name, and its limit counts code points, not bytes or
// UTF-16 units. A control character is reported by its U+ code.
TEST(Publisher, AnyScriptUpTo256CharactersWithoutControls) {
    std::string chinese256, chinese257, emoji256;
    // The comma operator extends both strings in one loop. Each 王 takes 3 UTF-8 bytes, so
    // chinese256 is 768 bytes but 256 characters, and emoji256 is 512 UTF-16 units but still 256
    // characters.
    for (int i = 0; i < 256; ++i) chinese256 += u8"王", emoji256 += u8"😀";
    chinese257 = chinese256 + u8"王";
    const NameCase cases[] = {
        {"", ""}, {u8"Søren ApS", ""}, {u8"Marrow Studio 王", ""}, {chinese256, ""},
        // Winget counts characters: 256 of them beyond U+FFFF are still 256.
        {emoji256, ""},
        {chinese257, "has 257 characters; at most 256"},
        {"Acme\x01" "Corp", "holds a control character (U+0001)"},
        {"Acme\nCorp", "holds a control character (U+000A)"},
        {u8"Acme\u009FCorp", "holds a control character (U+009F)"},
        {"\xC3", kNotUtf8},
    };
    expectProblems(cases, std::size(cases), publisherProblem);
}

TEST(WindowTitle, AnyScriptUpTo259Utf16Units) {
    std::string chinese259, beyond;
    // Each 安 is one UTF-16 unit, so chinese259 sits exactly at the limit. beyond has 258 of them,
    // and the emoji's 2 units bring it to 260, rejected although it holds only 259 characters.
    for (int i = 0; i < 259; ++i) chinese259 += u8"安";
    for (int i = 0; i < 258; ++i) beyond += u8"安";
    const NameCase cases[] = {
        {u8"Zorvane工具12 - 安装程序", ""}, {u8"Acme Viewer – 安装 😀", ""}, {chinese259, ""},
        {"", "the window title is empty"},
        {beyond + u8"😀", "the window title takes 260 UTF-16 units; at most 259"},
        {chinese259 + "x", "the window title takes 260 UTF-16 units"},
        {"A\tB", "the window title holds a control character (U+0009)"},
        {"\xFF", "the window title is not UTF-8 text"},
    };
    expectProblems(cases, std::size(cases), titleProblem);
}

// A folder's limit is 247 units: 7 + 240 = 247 passes, and 7 + 241 = 248 fails. "a\\" plus 250 is
// 252 units, the file maximum. An emoji counts 2, so 250 + 2 = 252 passes and 251 + 2 = 253 (260
// in all) fails.
TEST(PathLength, EveryFileBelowMaxPathEveryFolderBelow248) {
    // "D:\C\P\" is 7 UTF-16 units: a file of 252 more makes 259, the most.
    const struct {
        InstalledItem item;
        const char* problem;
    } cases[] = {
        {{std::string(252, 'x'), false}, ""},
        {{std::string(253, 'x'), false}, "the file D:\\C\\P\\xxx"},
        {{"a\\" + std::string(250, 'x'), false}, ""},
        {{std::string(240, 'f'), true}, ""},
        {{std::string(241, 'f'), true}, "the folder D:\\C\\P\\fff"},
        // A character beyond U+FFFF takes two units.
        {{std::string(250, 'x') + u8"😀", false}, ""},
        {{std::string(251, 'x') + u8"😀", false}, "the file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item.path.size());
        std::string tooLong;
        // Company "C" and product "P" give the 7-unit prefix. The out-parameter is checked only
        // when a problem is expected.
        const std::string problem = pathLengthProblem("C", "P", {c.item}, &tooLong);
        if (*c.problem) {
            EXPECT_EQ(problem.rfind(c.problem, 0), 0u) << problem;
            // The reported path is the whole installed path with backslashes, not just the item's
            // own path.
            EXPECT_EQ(tooLong, "D:\\C\\P\\" + c.item.path);
        } else {
            EXPECT_EQ(problem, "");
        }
    }
    // The longest of several is named, with its length and the limit.
    std::string tooLong;
    // "D:\" 3 + "Søren ApS" 9 + "\" 1 + "Acme Viewer" 11 + "\" 1 + 260 = 285 units, with ø as one
    // unit. The whole message is compared exactly.
    const std::string problem = pathLengthProblem(
        u8"Søren ApS", u8"Acme Viewer", {{"a.txt", false}, {std::string(260, 'y'), false}, {"b", true}}, &tooLong);
    EXPECT_EQ(problem, "the file " + tooLong +
                           " would take 285 UTF-16 units; Windows takes paths below 260 (MAX_PATH), so at most 259: "
                           "shorten the names");
}

TEST(PathLength, TheUninstallerItsListAndTheShortcutCount) {
    // The uninstaller, its list and the shortcut named after the product come in this order.
    const std::vector<InstalledItem> added = addedItems(u8"图片助手");
    ASSERT_EQ(added.size(), 3u);
    EXPECT_EQ(added[0].path, "uninstall.exe");
    EXPECT_EQ(added[1].path, "uninstall.lst");
    EXPECT_EQ(added[2].path, u8"图片助手.lnk");
    // A product name of 125 units under a company of 120: "D:\" + 120 + "\"
    // + 125 + "\" + the shortcut's 129 = 379.
    std::string tooLong;
    // This checks only that a problem is found. The expected path below shows the shortcut, the
    // longest of the three items, is the one named.
    EXPECT_NE(pathLengthProblem(std::string(120, 'C'), std::string(125, 'P'), addedItems(std::string(125, 'P')),
                                &tooLong),
              "");
    EXPECT_EQ(tooLong, "D:\\" + std::string(120, 'C') + "\\" + std::string(125, 'P') + "\\" +
                           std::string(125, 'P') + ".lnk");
}

// A version has two to four dot-separated numbers from 0 to 65535, each of at most five digits, so
// leading zeros are allowed ("00000.9" passes, "000001.0" fails). four pads with zeros to four
// parts. given keeps the parts as written. Both drop leading zeros.
TEST(Version, NormalisedOnceToFourNumbers) {
    const struct {
        const char* text;
        bool valid;
        const char* four;
        const char* given;
    } cases[] = {
        {"1.0", true, "1.0.0.0", "1.0"},         {"01.002", true, "1.2.0.0", "1.2"},
        {"2.5.1", true, "2.5.1.0", "2.5.1"},     {"1.2.3.4", true, "1.2.3.4", "1.2.3.4"},
        {"65535.0", true, "65535.0.0.0", "65535.0"}, {"00000.9", true, "0.9.0.0", "0.9"},
        {"65536.0", false, "", ""},  {"1", false, "", ""},      {"1.2.3.4.5", false, "", ""},
        {"1..2", false, "", ""},     {".1", false, "", ""},     {"1.2.", false, "", ""},
        {"000001.0", false, "", ""}, {"1.2b", false, "", ""},   {"", false, "", ""},
        {"-1.2", false, "", ""},     {"1.2 ", false, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string four, given;
        // The outputs are compared only for valid input; after a refusal their contents are not
        // checked.
        EXPECT_EQ(normaliseVersion(c.text, &four, &given), c.valid);
        if (c.valid) {
            EXPECT_EQ(four, c.four);
            EXPECT_EQ(given, c.given);
        }
    }
}

TEST(Utf8, DecodedAndCountedAsWindowsCounts) {
    // Outside the checks' macros, which spell their text in GBK.
    const std::string mixed = u8"aø图😀";
    const std::u32string expected = U"aø图😀";
    std::u32string characters;
    ASSERT_TRUE(decodeUtf8(mixed, &characters));
    EXPECT_EQ(characters, expected);
    // a, ø and 图 take one unit each and 😀 takes two: 1 + 1 + 1 + 2 = 5.
    EXPECT_EQ(utf16Units(mixed), 5u);
    EXPECT_FALSE(decodeUtf8("\xE0\x80\x80", &characters));  // overlong
}

}  // namespace
