/*
 * Builds the main window's control table: one ControlLayout per control, giving its kind, its
 * parent by identifier, its place and size, its colours and font, and optionally pictures, a tab
 * order, a cancel flag and a reader's name. addWindow makes one Control record per entry in the
 * same order, so each controls[i] belongs to kMainControls[i]. The panel comes first, and the
 * entries that follow name it, or the logo box, as their parent.
 */
#include "ui/layout.h"

#include "data/embedded.h"

namespace {

// Every entry after the panel names the panel as its parentId, except the ZIP control, whose
// parent is the logo box.
constexpr uint32_t kPanelId = 0x16010010;       // 图片框1_背景
constexpr uint32_t kTitleLabelId = 0x16010011;  // 透明标签1
constexpr uint32_t kLogoBoxId = 0x16010012;     // 图片框_Logo
// These four identifiers sit in an unnamed namespace, so only this file can use them. The
// identifiers that other code needs are in layout.h.
constexpr uint32_t kFolderCaptionId = 0x16010013;  // 标签1

// The panel and every label on it use kPanelBlue as their background, so a label's own fill
// matches the panel around it. The picture entries carry black instead.
constexpr Rgb kPanelBlue = {22, 131, 196};
constexpr Rgb kWhite = {255, 255, 255};
constexpr Rgb kYellow = {255, 255, 0};
constexpr Rgb kBlack = {0, 0, 0};
// The platform's dialog font; also what controls that draw no text carry.
constexpr FontStyle kGuiFont = {.defaultGuiFont = true};
// makeFont passes height through scaled() into a negative lfHeight, which makes 12 a character
// height at the control's DPI. 700 and 400 are the bold and normal lfWeight values, and underline
// goes to lfUnderline.
constexpr FontStyle kTitleFont = {.height = 12, .weight = 700};
constexpr FontStyle kFolderFont = {.height = 12, .weight = 400, .underline = true};

}  // namespace

// Panel 1 is the window's only child; its children follow in stacking
// order, topmost first. ZIP压缩1 is a non-visual child of the logo box.
const ControlLayout kMainControls[] = {
    {.id = kPanelId, .kind = ControlKind::PictureBox,
     .x = 0, .y = 0, .width = 250, .height = 400, .visible = true, .border = true,
     .foreground = kBlack, .background = kPanelBlue, .font = kGuiFont},
    {.id = kStatusLabelId, .kind = ControlKind::Label, .parentId = kPanelId,
     .x = 79, .y = 344, .width = 160, .height = 24, .text = "", .visible = true,
     .foreground = kWhite, .background = kPanelBlue, .font = kGuiFont},
    {.id = kCloseLabelId, .kind = ControlKind::TransparentLabel, .parentId = kPanelId,
     .x = 230, .y = 14, .width = 12, .height = 12, .text = "×", .visible = true,
     .handCursor = true, .foreground = kWhite, .background = kPanelBlue, .font = kGuiFont,
     .tabOrder = 3, .cancel = true, .name = "关闭"},
    {.id = kProgressBarId, .kind = ControlKind::ProgressBar, .parentId = kPanelId,
     .x = 21, .y = 327, .width = 205, .height = 8, .border = true,
     .foreground = kBlack, .background = kBlack, .font = kGuiFont, .rangeMax = 100},
    {.id = kStartButtonId, .kind = ControlKind::PictureButton, .parentId = kPanelId,
     .x = 14, .y = 255, .width = 220, .height = 80, .text = "立即安装", .visible = true,
     .foreground = kBlack, .background = kBlack, .font = kGuiFont,
     .picture = &startPicture, .hotPicture = &startHotPicture, .tabOrder = 1,
     .changedText = "安装完成"},
    {.id = kFolderCaptionId, .kind = ControlKind::Label, .parentId = kPanelId,
     .x = 7, .y = 344, .width = 56, .height = 24, .text = "安装目录：", .visible = true,
     .foreground = kWhite, .background = kPanelBlue, .font = kGuiFont},
    {.id = kTitleLabelId, .kind = ControlKind::TransparentLabel, .parentId = kPanelId,
     .x = 7, .y = 8, .width = 68, .height = 24, .text = "安装程序", .visible = true,
     .foreground = kYellow, .background = kPanelBlue, .font = kTitleFont},
    {.id = kLogoBoxId, .kind = ControlKind::PictureBox, .parentId = kPanelId,
     .x = 12, .y = 36, .width = 211, .height = 211, .visible = true,
     .foreground = kBlack, .background = kBlack, .faceBackground = true, .font = kGuiFont,
     .picture = &logoPicture, .stretch = true},
    {.id = kInstallLabelId, .kind = ControlKind::Label, .parentId = kPanelId,
     .x = 7, .y = 367, .width = 232, .height = 25, .text = "D:\\Zorvane工具12", .visible = true,
     .handCursor = true, .foreground = kWhite, .background = kPanelBlue, .font = kFolderFont,
     .tabOrder = 2, .name = "安装目录", .captionIsValue = true},
    {.id = kZipControlId, .kind = ControlKind::ZipControl, .parentId = kLogoBoxId,
     .x = 8, .y = 40, .width = 27, .height = 27,
     .foreground = kBlack, .background = kBlack, .font = kGuiFont},
};
// Derived from the array's size, which is ten entries here. Only the start button (1), the
// install-folder label (2) and the close label (3) have a tab order, and the close label alone is
// the cancel control that Esc activates.
const size_t kMainControlCount = sizeof kMainControls / sizeof kMainControls[0];
