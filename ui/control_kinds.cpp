// The registry: one line per control kind, in the order of ControlKind.
#include "ui/control_kinds.h"

// The window itself as a control: the loader (window.cpp) makes it, and it
// has no operations of its own. Kept here rather than in the loader, which
// looks kinds up in this registry.
const ControlKindOps kWindowKind = {.showCommand = SW_SHOW};

namespace {

const ControlKindOps* const kKinds[] = {
    &kWindowKind,          // ControlKind::Window
    &kPictureBoxKind,      // ControlKind::PictureBox
    &kLabelKind,           // ControlKind::Label
    &kTransparentLabelKind,  // ControlKind::TransparentLabel
    &kPictureButtonKind,   // ControlKind::PictureButton
    &kProgressBarKind,     // ControlKind::ProgressBar
    &kZipControlKind,      // ControlKind::ZipControl
};
static_assert(sizeof kKinds / sizeof kKinds[0] == static_cast<size_t>(ControlKind::ZipControl) + 1,
              "one line per kind");

}  // namespace

const ControlKindOps& controlKind(ControlKind kind) { return *kKinds[static_cast<size_t>(kind)]; }
