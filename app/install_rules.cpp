/*
 * Pure rules for the installer. They look up a brand's company folder and product names in a fixed
 * table, turn byte counts into whole megabytes and pick the drive root from D:'s free space. They
 * also reduce what the folder browser left to one answer and make the temporary archive's
 * candidate names and the paths of the install road. Nothing here keeps state: each function works
 * only on its arguments and answers a new WideText or a value, so the functions can be called in
 * any order.
 */
#include "app/install_rules.h"


namespace {

// Row 0 is this build's; the others have the same form and serve other
// builds of the installer.
const BrandRow kBrandTable[] = {
    {0, "Zorvane软件\\",
     "Zorvane工具01|Zorvane工具02|Zorvane工具03|Zorvane工具04|Zorvane工具05|Zorvane工具06|"
     "Zorvane工具07|Zorvane工具08|Zorvane工具09|Zorvane工具10|Zorvane工具11|Zorvane工具12|"
     "Zorvane工具13|Zorvane工具14|Zorvane工具15"},
    {1, "Qelvo软件\\", "Qelvo助手"},
    {2, "Marrow工作室\\",
     "Marrow剪辑01|Marrow剪辑02|Marrow剪辑03|Marrow剪辑04|Marrow剪辑05|Marrow剪辑06|"
     "Marrow剪辑07|Marrow剪辑08|Marrow剪辑09|Marrow剪辑10|Marrow剪辑11"},
    {3, "Tessly软件\\", "Tessly看图"},
    {4, "Brintok科技\\",
     "Brintok录屏01|Brintok录屏02|Brintok录屏03|Brintok录屏04|Brintok录屏05|Brintok录屏06|"
     "Brintok录屏07|Brintok录屏08|Brintok录屏09|Brintok录屏10|Brintok录屏11"},
    {5, "Ostrel软件\\", "Ostrel压缩"},
    {7, "Vantiq软件\\",
     "Vantiq转换01|Vantiq转换02|Vantiq转换03|Vantiq转换04|Vantiq转换05|Vantiq转换06|"
     "Vantiq转换07|Vantiq转换08|Vantiq转换09|Vantiq转换10|Vantiq转换11"},
    {8, "Lumora工作室\\", "Lumora笔记"},
    {9, "Corvix软件\\",
     "Corvix下载01|Corvix下载02|Corvix下载03|Corvix下载04|Corvix下载05|Corvix下载06|"
     "Corvix下载07|Corvix下载08|Corvix下载09|Corvix下载10|Corvix下载11"},
    {10, "Pendra科技\\", "Pendra翻译"},
    {11, "Fennick软件\\",
     "Fennick播放01|Fennick播放02|Fennick播放03|Fennick播放04|Fennick播放05|Fennick播放06|"
     "Fennick播放07|Fennick播放08|Fennick播放09|Fennick播放10|Fennick播放11"},
    {13, "Halvard软件\\", "Halvard备份"},
    {14, "Isolde工作室\\",
     "Isolde绘图01|Isolde绘图02|Isolde绘图03|Isolde绘图04|Isolde绘图05|Isolde绘图06|"
     "Isolde绘图07|Isolde绘图08|Isolde绘图09|Isolde绘图10|Isolde绘图11"},
    {15, "Kestrin软件\\", "Kestrin清理"},
    {16, "Norvel科技\\",
     "Norvel识别01|Norvel识别02|Norvel识别03|Norvel识别04|Norvel识别05|Norvel识别06|"
     "Norvel识别07|Norvel识别08|Norvel识别09|Norvel识别10|Norvel识别11"},
    {17, "Quillon软件\\", "Quillon邮件"},
    {19, "Ravelo软件\\",
     "Ravelo表格01|Ravelo表格02|Ravelo表格03|Ravelo表格04|Ravelo表格05|Ravelo表格06|"
     "Ravelo表格07|Ravelo表格08|Ravelo表格09|Ravelo表格10|Ravelo表格11"},
    {20, "Sorrel工作室\\", "Sorrel日历"},
    {21, "Tamsin软件\\",
     "Tamsin字体01|Tamsin字体02|Tamsin字体03|Tamsin字体04|Tamsin字体05|Tamsin字体06|"
     "Tamsin字体07|Tamsin字体08|Tamsin字体09|Tamsin字体10|Tamsin字体11"},
    {22, "Ulrika科技\\", "Ulrika监控"},
    {23, "Wendel软件\\",
     "Wendel会议01|Wendel会议02|Wendel会议03|Wendel会议04|Wendel会议05|Wendel会议06|"
     "Wendel会议07|Wendel会议08|Wendel会议09|Wendel会议10|Wendel会议11"},
};

// 1024 × 1024, so the megabytes are binary: 1,048,576 bytes make 1 MB.
constexpr double kBytesPerMegabyte = 1048576.0;

// The cast drops the fraction toward zero: 1023.9 becomes 1023.
int64_t truncated(double v) { return static_cast<int64_t>(v); }

// 0x3000 is the full-width (ideographic) space that Chinese input leaves.
bool isBlank(wchar_t c) { return c == L' ' || c == 0x3000; }

}  // namespace

// Linear search from the first row; the first row with the number wins, and a number without a row
// answers null.
const BrandRow* findBrandRow(int32_t brandNumber) {
    for (const BrandRow& row : kBrandTable)
        if (row.number == brandNumber) return &row;
    return nullptr;
}

// Used space is total minus what the caller may use, not minus total free, so under a quota used +
// free can fall short of total.
DiskFigures megabytesFromBytes(int64_t availableToCaller, int64_t totalBytes, int64_t totalFree) {
    DiskFigures f;
    f.usedMB = truncated(static_cast<double>(totalBytes) - static_cast<double>(availableToCaller));
    // The byte difference is truncated first, then divided: total 2,147,483,648 and available
    // 1,073,741,824 give 1,073,741,824 bytes, then 1024 MB.
    f.usedMB = truncated(static_cast<double>(f.usedMB) / kBytesPerMegabyte);
    f.freeMB = truncated(static_cast<double>(totalFree) / kBytesPerMegabyte);
    f.totalMB = truncated(static_cast<double>(totalBytes) / kBytesPerMegabyte);
    return f;
}

// Only D:'s total free space counts, not the caller's quota: intended.
const wchar_t* chooseDriveRoot(int64_t freeMB) { return freeMB < 1000 ? L"C:\\" : L"D:\\"; }

// An all-blank string ends with start == end and answers empty; a null `s` depends on what
// wideLength does with it.
WideText trimBlanks(const wchar_t* s) {
    size_t start = 0, end = wideLength(s);
    while (start < end && isBlank(s[start])) ++start;
    while (end > start && isBlank(s[end - 1])) --end;
    return WideText(s + start, end - start);
}

WideText folderBrowserAnswer(const wchar_t* displayName, bool itemChosen, const wchar_t* path) {
    // A "?" anywhere in the trimmed name, not just at the start, means no choice.
    WideText name = trimBlanks(displayName);
    // A "?" in the display name means no choice.
    for (size_t i = 0; i < name.size(); ++i)
        if (name.c_str()[i] == L'?') return WideText();
    if (itemChosen) {
        if (!path) return WideText();
        WideText answer = WideText::of(path);
        // Any three-character path loses its last character, so a drive root "E:\" answers "E:"
        // and a deeper path is kept whole.
        return answer.size() == 3 ? WideText(path, 2) : answer;  // "E:\" -> "E:"
    }
    // No item but a name: the name is answered as a "\\\\name" path on purpose.
    return name.empty() ? WideText() : wideConcat({L"\\\\", name});
}

// Attempt 12: the digits are gathered backwards as "21" and written back as "12", giving
// "tool-12.zip". The widest unsigned value has 10 digits, so the name fits in 32 characters.
WideText archiveCandidate(const wchar_t* folderPrefix, int attempt) {
    wchar_t name[32] = L"tool";
    size_t n = 4;
    if (attempt != 0) {
        name[n++] = L'-';
        wchar_t digits[12];
        size_t d = 0;
        for (unsigned v = static_cast<unsigned>(attempt); v; v /= 10) digits[d++] = static_cast<wchar_t>(L'0' + v % 10);
        while (d) name[n++] = digits[--d];
    }
    for (const wchar_t* e = L".zip"; *e; ++e) name[n++] = *e;
    name[n] = L'\0';
    return wideConcat({folderPrefix, name});
}

// A null path is treated as empty. Each test reads the next character only after the one before
// has matched, so a short string is never read past its terminator.
WideText folderAtDriveRoot(const wchar_t* path) {
    const wchar_t* s = path ? path : L"";
    bool letter = (s[0] >= L'A' && s[0] <= L'Z') || (s[0] >= L'a' && s[0] <= L'z');
    // "C:\" and "C:\\x" both answer empty, because a name must follow the root directly.
    if (!letter || s[1] != L':' || s[2] != L'\\' || s[3] == L'\0' || s[3] == L'\\') return WideText();
    const wchar_t* end = s + 3;
    while (*end && *end != L'\\') ++end;
    // Stops at the next backslash: "C:\A\B" answers "C:\A", and "E:\B" answers "E:\B".
    return WideText(s, static_cast<size_t>(end - s));
}

// An empty path becomes "\" alone.
WideText withBackslash(const wchar_t* path) {
    size_t n = wideLength(path);
    return n && path[n - 1] == L'\\' ? WideText(path, n) : wideConcat({path, L"\\"});
}
