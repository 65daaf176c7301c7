#pragma once
// The registry of control kinds: each kind's table of operations, defined in
// the kind's own file (the window's, which has none, in the registry).
// Internal to ui/.
#include <oleacc.h>

#include "ui/control.h"

extern const ControlKindOps kWindowKind;            // control_kinds.cpp
extern const ControlKindOps kPictureBoxKind;        // picture_box.cpp
extern const ControlKindOps kLabelKind;             // label.cpp
extern const ControlKindOps kTransparentLabelKind;  // transparent_label.cpp
extern const ControlKindOps kPictureButtonKind;     // picture_button.cpp
extern const ControlKindOps kProgressBarKind;       // progress_bar.cpp
extern const ControlKindOps kZipControlKind;        // zip_control_kind.cpp

const ControlKindOps& controlKind(ControlKind kind);
