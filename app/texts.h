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
constexpr char kUninstallNoList[] = "卸载未完成！找不到卸载清单：\r\n";
constexpr char kUninstallUserSaidNo[] = "用户取消了卸载";
constexpr char kUninstallLogRemoved[] = "已删除：";
constexpr char kUninstallLogKept[] = "已保留：";
constexpr char kUninstallLogExitCode[] = "退出代码：";
