#pragma once
// The user-visible texts of the installer and its uninstaller, in one table
// (GBK in the programs).
// The window's layout texts stay with the layout (ui/layout.cpp), the
// runtime-error box's texts with the runtime.

// Start-up
constexpr char kLoadWindowFailed[] = "载入启动窗口失败";

// The install location
constexpr char kChooseInstallFolder[] = "请选择安装位置";
constexpr char kChooseFolderDefault[] = "请选择文件夹路径";

// The install worker
constexpr char kStartWarning[] =
    "由于系列正版软件都作了加壳加密处理\r\n如果部分杀毒软件提示警告，请允许即可！\r\n\r\n"
    "软件干净无毒无木马~~支持正版 谢谢大家\r\n"
    "软件安装好后，建议把安装的软件目录加入杀毒软件信任，再运行软件，以免影响部分功能使用。\r\n"
    "可以阅读软件安装说明";
constexpr char kStatusWriting[] = "1.释放压缩包..";
constexpr char kStatusExtracting[] = "2.开始解压..";
constexpr char kWriteFailed[] =
    "写入失败！Windows7请以管理员身份运行，建议关闭杀毒，再重试\r\n《确定》后将关闭本安装程序";
constexpr char kStatusExtractFailed[] = "解压失败！";
constexpr char kExtractFailedBox[] = "解压失败！请检查安装目录与磁盘空间后重试。";
constexpr char kInstalledInOtherScopeBox[] =
    "本产品已为其他用户范围安装（当前用户或所有用户），请先在“应用和功能”中卸载后再安装。";

// Completion
constexpr char kStatusShortcutMade[] = "3.创建快捷方式..成功";
constexpr char kStatusShortcutFailed[] = "3.创建快捷方式..失败";
constexpr char kCompletionText[] =
    "安装完成！\r\n点<是>将启动软件\r\n点<否>不启动,可以在桌面启动软件";
constexpr char kCompletionTitle[] = "温馨提示：";

// The uninstaller (uninstall/); the product's name goes between the parts.
constexpr char kUninstallTitle[] = "卸载提示：";
constexpr char kUninstallAskBefore[] = "确定要从电脑中移除 ";
constexpr char kUninstallAskAfter[] = " 及其桌面快捷方式吗？";
constexpr char kUninstallDone[] = " 已成功移除！";
constexpr char kUninstallFolderKept[] = "\r\n安装文件夹中还有其他文件，已保留该文件夹：\r\n";
constexpr char kUninstallInUse[] = "卸载未完成！以下文件正在使用，无法删除：\r\n";
constexpr char kUninstallRetryBefore[] = "\r\n请关闭 ";
constexpr char kUninstallRetryAfter[] = " 后再卸载一次。";
constexpr char kUninstallEntryKept[] = "卸载未完成！无法删除“应用和功能”中的条目，请稍后再卸载一次。";
constexpr char kUninstallNoList[] = "卸载未完成！找不到卸载清单：\r\n";
constexpr char kUninstallUserSaidNo[] = "用户取消了卸载";
constexpr char kUninstallLogKept[] = "已保留：";

// A program running from the install folder (installer and uninstaller): the
// programs go between the parts, one a line.
constexpr char kProductRunning[] = "以下程序正在运行，请先关闭：\r\n";
constexpr char kProductRunningInstall[] = "\r\n\r\n关闭后点<重试>继续安装，点<取消>退出安装。";
constexpr char kProductRunningUninstall[] = "\r\n\r\n关闭后点<重试>继续卸载，点<取消>放弃卸载。";
constexpr char kStatusClosingProduct[] = "正在关闭运行中的程序..";
// The command line (/? and a refused line)
constexpr char kUsageTitle[] = "安装程序的命令行";
constexpr char kUsageText[] =
    "用法：安装程序 [选项]\r\n\r\n"
    "/S 或 /VERYSILENT\t静默安装：不显示窗口，不询问\r\n"
    "/SILENT\t只显示安装进度，不询问，完成后自动关闭\r\n"
    "/D=路径\t安装目录（必须放在最后，可含空格，不加引号）\r\n"
    "/DIR=\"路径\"\t安装目录（可放在任意位置）\r\n"
    "/NOSHORTCUT\t不创建桌面快捷方式\r\n"
    "/NOSTARTMENU\t不创建开始菜单快捷方式\r\n"
    "/ALLUSERS\t为所有用户安装（需要管理员权限）\r\n"
    "/CURRENTUSER\t只为当前用户安装（默认）\r\n"
    "/LOG=文件\t把安装过程写入 UTF-8 日志\r\n"
    "/CLOSEAPPLICATIONS\t先请安装目录中正在运行的程序关闭（最多等待 30 秒）\r\n"
    "/? 或 /HELP\t显示本说明\r\n\r\n"
    "退出代码：0 安装成功，1602 用户取消，1603 安装失败，\r\n"
    "1618 另一个安装正在进行，87 命令行有误，740 需要管理员权限，\r\n"
    "32 程序正在运行";
constexpr char kBadSwitch[] = "无法识别的选项：";
constexpr char kBadFolder[] = "安装目录无效：";
constexpr char kBothScopes[] = "/ALLUSERS 与 /CURRENTUSER 只能选一个";
constexpr char kLogNotCreated[] = "无法创建日志文件：";

// The run log
constexpr char kLogCommandLine[] = "命令行：";
constexpr char kLogInstallFolder[] = "安装目录：";
constexpr char kLogArchiveWritten[] = "临时压缩包：";
constexpr char kLogArchiveFailed[] = "无法写入临时压缩包";
constexpr char kLogFolderMade[] = "创建目录：";
// The install folder or the folder at its drive root is a link or junction,
// belongs to another user, or could not be made.
constexpr char kLogFolderRefused[] =
    "安装目录不可写入（是链接或联接、属于其他用户，或无法创建）：";
constexpr char kLogFileWritten[] = "写入文件：";
constexpr char kLogFailed[] = "失败：";
constexpr char kLogArchiveDamaged[] = "压缩包已损坏，解压中止于：";
constexpr char kLogRemoved[] = "已删除：";
constexpr char kLogNotRemoved[] = "无法删除：";
constexpr char kLogShortcutMade[] = "桌面快捷方式：";
constexpr char kLogShortcutFailed[] = "无法创建桌面快捷方式：";
constexpr char kLogRegistered[] = "已登记卸载程序和“应用和功能”条目：";
constexpr char kLogNotRegistered[] = "无法登记卸载程序和“应用和功能”条目：";
constexpr char kLogNoShortcut[] = "不创建桌面快捷方式 (/NOSHORTCUT)";
constexpr char kLogStartMenuMade[] = "开始菜单快捷方式：";
constexpr char kLogStartMenuFailed[] = "无法创建开始菜单快捷方式：";
constexpr char kLogNoStartMenu[] = "不创建开始菜单快捷方式 (/NOSTARTMENU)";
constexpr char kLogClosedByUser[] = "用户关闭了安装程序";
constexpr char kLogBadCommandLine[] = "命令行有误：";
constexpr char kLogAnotherRunning[] = "另一个安装正在进行";
constexpr char kLogProductRunning[] = "程序正在运行：";
constexpr char kLogClosingProduct[] = "请求程序关闭 (/CLOSEAPPLICATIONS)：";
constexpr char kLogProductClosed[] = "安装目录中已没有正在运行的程序";
constexpr char kLogExitCode[] = "退出代码：";
constexpr char kLogForCurrentUser[] = "安装范围：当前用户";
constexpr char kLogForAllUsers[] = "安装范围：所有用户";
constexpr char kLogSystemForAllUsers[] = "以 SYSTEM 账户运行，未指定范围：为所有用户安装";
constexpr char kLogInstalledInOtherScope[] = "本产品已有另一范围的安装，请先卸载它：";
constexpr char kLogNeedsElevation[] = "为所有用户安装 (/ALLUSERS) 需要以管理员身份运行";
constexpr char kLogRestartedCopy[] = "为取得管理员权限而重新启动的副本";
