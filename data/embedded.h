#pragma once
// The constant records that the installer carries: the product's numbers and
// byte sets. Each byte set lies in the program's read-only data in the byte
// set layout (dimension count 1, length, data), so it can be handed to any
// service that takes a byte set; releasing one is a no-op because it lies
// inside the program image.
#include "runtime/text.h"

extern "C" {
// The brand row and the one-based product number within it: which product
// this installer carries (see selectBrandAndProduct).
extern const int32_t brandNumberRecord;
extern const int32_t productNumberRecord;
// The product's files as one ZIP archive, written out to a file and unpacked
// from there. Its program is "<product name>.exe" at the archive root.
extern const ByteSetRecord productArchive;
// 220 x 80 JPEG shown on the start button once the installation is complete.
extern const ByteSetRecord finishPicture;
// The product's identity, UTF-8 lines separated by "\n": the version (four
// numbers, X.Y.Z.W), the publisher exactly as given (empty: none given),
// the company folder name (no backslash) and the product name. The last
// two are there only for a product outside the brand table; missing or
// empty, the brand row's names stand (tools/setrecords/product_choice.h).
extern const ByteSetRecord productIdentity;
// The uninstaller program written into the install folder; empty for an
// installer packed without one.
extern const ByteSetRecord uninstallerProgram;
// Window artwork: the logo (any size, shown stretched to 211 x 211; the
// built-in one is 424 x 534) and the start button's normal and highlighted
// pictures (220 x 80).
extern const ByteSetRecord logoPicture;
extern const ByteSetRecord startPicture;
extern const ByteSetRecord startHotPicture;
// The main window's title (UTF-8, in any script): the data of
// windowTitleRecord, whose last byte is its terminating zero.
extern const ByteSetRecord windowTitleRecord;
extern const char windowTitle[];
}
