// The command line's rules: the program's name, the switches in any letter
// case and with "/" or "-", values quoted or not, "/D=" taking the rest of
// the line, refusals, and the install folder's checks.
#include <gtest/gtest.h>

#include <string>

#include "app/command_line.h"
#include "app/texts.h"

namespace {

// A WideView is a pointer and a count. Copying n units into a std::wstring lets EXPECT_EQ compare
// it and print it, and a null pointer reads as empty.
std::wstring text(WideView v) { return std::wstring(v.p ? v.p : L"", v.n); }

TEST(CommandLine, ProgramNameIsSkippedQuotedOrNot) {
    struct Case {
        const wchar_t* line;
        const wchar_t* arguments;
    } cases[] = {
        {L"\"C:\\a b\\setup.exe\" /S", L" /S"},
        {L"setup.exe /S /D=C:\\x", L" /S /D=C:\\x"},
        {L"  setup.exe", L""},
        {L"\"C:\\no end", L""},
        {L"", L""},
        {nullptr, L""},
    };
    // argumentsOf keeps the blank that follows the program name, and an unclosed quote swallows
    // the whole line. An empty or null line must still give a non-null L"", because EXPECT_STREQ
    // fails on null.
    for (const Case& c : cases) EXPECT_STREQ(argumentsOf(c.line), c.arguments) << c.arguments;
}

// Each row holds the arguments, the verdict, the bits of the switches taken, the folder and log
// values, and the argument named in a refusal. An unknown switch lets reading go on: "/X /S" still
// sets SwitchVerySilent. A missing value stops reading: "/LOG= /S" sets only SwitchLog. Text right
// after a closing quote makes the value missing, and the offending text ends at that quote.
TEST(CommandLine, SwitchesValuesAndRefusals) {
    struct Case {
        const wchar_t* arguments;
        CommandLineResult result;
        uint32_t given;
        const wchar_t* folder;
        const wchar_t* log;
        const wchar_t* offending;
    } cases[] = {
        {L"", CommandLineOk, 0, L"", L"", L""},
        {L"/S", CommandLineOk, SwitchVerySilent, L"", L"", L""},
        {L"-s /verysilent", CommandLineOk, SwitchVerySilent, L"", L"", L""},
        {L"/Silent", CommandLineOk, SwitchSilent, L"", L"", L""},
        {L"/S /NoShortcut -?", CommandLineOk, SwitchVerySilent | SwitchNoShortcut | SwitchHelp, L"",
         L"", L""},
        {L"/help", CommandLineOk, SwitchHelp, L"", L"", L""},
        {L"/S /CloseApplications", CommandLineOk, SwitchVerySilent | SwitchCloseApplications, L"", L"", L""},
        {L"/CLOSEAPPLICATION", CommandLineUnknownSwitch, 0, L"", L"", L"/CLOSEAPPLICATION"},
        // "/D=" takes the rest of the line, spaces and all, trailing blanks cut.
        {L"/S /D=C:\\Program Files\\我的 软件  ", CommandLineOk, SwitchVerySilent | SwitchFolder,
         L"C:\\Program Files\\我的 软件", L"", L""},
        {L"/d=C:\\x /S", CommandLineOk, SwitchFolder, L"C:\\x /S", L"", L""},
        // Quoted values may stand anywhere.
        {L"/D=\"C:\\a b\" /S", CommandLineOk, SwitchFolder | SwitchVerySilent, L"C:\\a b", L"", L""},
        {L"/DIR=\"C:\\a b\" /LOG=\"C:\\l g\\x.log\" /SILENT", CommandLineOk,
         SwitchFolder | SwitchLog | SwitchSilent, L"C:\\a b", L"C:\\l g\\x.log", L""},
        {L"-dir=C:\\x -log=x.log", CommandLineOk, SwitchFolder | SwitchLog, L"C:\\x", L"x.log", L""},
        // The whole argument in quotes, as programs that quote every argument pass it.
        {L"\"/LOG=C:\\l g\\卸载.log\" \"/S\"", CommandLineOk, SwitchLog | SwitchVerySilent, L"",
         L"C:\\l g\\卸载.log", L""},
        {L"\"/DIR=C:\\a b\" /S", CommandLineOk, SwitchFolder | SwitchVerySilent, L"C:\\a b", L"", L""},
        // Refusals: the first one is named, the rest is still read for /S.
        {L"/X /S", CommandLineUnknownSwitch, SwitchVerySilent, L"", L"", L"/X"},
        {L"/S /SILENTLY", CommandLineUnknownSwitch, SwitchVerySilent, L"", L"", L"/SILENTLY"},
        {L"S", CommandLineUnknownSwitch, 0, L"", L"", L"S"},
        {L"/", CommandLineUnknownSwitch, 0, L"", L"", L"/"},
        {L"/S=1", CommandLineUnknownSwitch, 0, L"", L"", L"/S=1"},
        {L"/LOG", CommandLineUnknownSwitch, 0, L"", L"", L"/LOG"},
        {L"/LOG= /S", CommandLineMissingValue, SwitchLog, L"", L"", L"/LOG="},
        {L"/D=", CommandLineMissingValue, SwitchFolder, L"", L"", L"/D="},
        {L"/DIR=\"C:\\open", CommandLineMissingValue, SwitchFolder, L"", L"", L"/DIR=\"C:\\open"},
        {L"/DIR=\"C:\\a\"b", CommandLineMissingValue, SwitchFolder, L"", L"", L"/DIR=\"C:\\a\""},
        {L"\"/S", CommandLineUnknownSwitch, 0, L"", L"", L"\"/S"},
        {L"\"/S\"x /S", CommandLineUnknownSwitch, SwitchVerySilent, L"", L"", L"\"/S\""},
        {L"\"/LOG=\"", CommandLineMissingValue, SwitchLog, L"", L"", L"\"/LOG=\""},
    };
    for (const Case& c : cases) {
        // Uses a fresh CommandLine for each row, so no field carries over from the row before.
        CommandLine line;
        EXPECT_EQ(parseArguments(c.arguments, kInstallerSwitches, &line), c.result) << c.arguments;
        EXPECT_EQ(line.given, c.given) << c.arguments;
        EXPECT_EQ(text(line.folder), c.folder) << c.arguments;
        EXPECT_EQ(text(line.log), c.log) << c.arguments;
        EXPECT_EQ(text(line.offending), c.offending) << c.arguments;
    }
}

// An uninstaller that takes only /S and /LOG= refuses the installer's other
// switches.
TEST(CommandLine, ProgramsTakeTheirOwnSwitchesOnly) {
    const uint32_t uninstaller = SwitchVerySilent | SwitchLog;
    CommandLine line;
    // The mask is the set of switches allowed. /D= is known to the parser but lies outside this
    // mask, so it is refused as unknown. The same line object is reused, and the second parse
    // fills offending.
    EXPECT_EQ(parseArguments(L"/S /LOG=u.log", uninstaller, &line), CommandLineOk);
    EXPECT_EQ(line.given, uninstaller);
    EXPECT_EQ(parseArguments(L"/S /D=C:\\x", uninstaller, &line), CommandLineUnknownSwitch);
    EXPECT_EQ(text(line.offending), L"/D=C:\\x");
}

// Each row gives an input, its verdict and its normal form. The drive letter is upper-cased, "/"
// becomes "\" and trailing separators are cut. A bare drive root is FolderRoot. Drive-relative,
// rootless and UNC paths, and drives named by a non-letter, are FolderRelative. "." and ".."
// parts, a doubled separator inside the path, a name ending in a dot or space, and any of : | ? *
// < > or a tab are FolderBadName.
TEST(InstallFolder, AbsoluteDriveFoldersOnly) {
    struct Case {
        const wchar_t* folder;
        FolderVerdict verdict;
        const wchar_t* normal;
    } cases[] = {
        {L"C:\\Program Files\\我的 软件", FolderFine, L"C:\\Program Files\\我的 软件"},
        {L"d:/tools//", FolderFine, L"D:\\tools"},
        {L"d:/tools/x/", FolderFine, L"D:\\tools\\x"},
        {L"e:\\a\\\\\\", FolderFine, L"E:\\a"},
        {L"C:\\", FolderRoot, L""},
        {L"C:\\\\", FolderRoot, L""},
        {L"C:", FolderRelative, L""},
        {L"C:tools", FolderRelative, L""},
        {L"tools\\x", FolderRelative, L""},
        {L"\\tools", FolderRelative, L""},
        {L"\\\\server\\share\\x", FolderRelative, L""},
        {L"1:\\x", FolderRelative, L""},
        {L"C:\\a\\..\\b", FolderBadName, L""},
        {L"C:\\a\\.\\b", FolderBadName, L""},
        {L"C:\\a\\\\b", FolderBadName, L""},
        {L"C:\\a.\\b", FolderBadName, L""},
        {L"C:\\a \\b", FolderBadName, L""},
        {L"C:\\a:b", FolderBadName, L""},
        {L"C:\\a|b", FolderBadName, L""},
        {L"C:\\a?", FolderBadName, L""},
        {L"C:\\a*", FolderBadName, L""},
        {L"C:\\a<b>", FolderBadName, L""},
        {L"C:\\a\tb", FolderBadName, L""},
    };
    for (const Case& c : cases) {
        wchar_t out[kFolderCapacity];
        std::wstring in(c.folder);
        // The row's index is streamed so a failure names its row.
        EXPECT_EQ(normaliseInstallFolder({in.data(), in.size()}, out, kFolderCapacity), c.verdict)
            << (&c - cases);
        if (c.verdict == FolderFine) {
            EXPECT_STREQ(out, c.normal);
        }
    }
}

TEST(InstallFolder, TooLongForTheBufferIsRefused) {
    // "C:\" plus kFolderCapacity - 4 letters is kFolderCapacity - 1 units, which with the
    // terminator fill out exactly. One more unit is refused as FolderBadName instead of being cut
    // short.
    std::wstring longest = L"C:\\" + std::wstring(kFolderCapacity - 4, L'x');
    std::wstring tooLong = longest + L"y";
    wchar_t out[kFolderCapacity];
    EXPECT_EQ(normaliseInstallFolder({longest.data(), longest.size()}, out, kFolderCapacity), FolderFine);
    // The last letter sits at kFolderCapacity - 2 and the terminator in the last slot.
    EXPECT_EQ(out[kFolderCapacity - 2], L'x');
    EXPECT_EQ(out[kFolderCapacity - 1], L'\0');
    EXPECT_EQ(normaliseInstallFolder({tooLong.data(), tooLong.size()}, out, kFolderCapacity),
              FolderBadName);
}

// The box of /? names every switch the installer takes and every exit code.
TEST(CommandLine, UsageTextNamesEverySwitchAndExitCode) {
    // kUsageText is narrow. Each switch in kInstallerSwitches must appear with a leading "/", and
    // each exit code must appear as decimal digits. Switches outside that mask need not appear.
    const std::string usage = kUsageText;
    for (const SwitchFact& s : kSwitches) {
        if (s.bit & kInstallerSwitches) {
            EXPECT_NE(usage.find(std::string("/") + s.name), std::string::npos) << s.name;
        }
    }
    for (const ExitCodeFact& e : kExitCodes)
        EXPECT_NE(usage.find(std::to_string(e.code)), std::string::npos) << e.code;
}

}  // namespace
