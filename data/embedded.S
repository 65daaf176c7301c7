// The constant byte sets, taken verbatim from their files with .incbin so that
// no generated source holds megabytes of numbers. The assembler finds the
// files through its include path (-Wa,-I...).

#define GLUE2(a, b) a##b
#define GLUE(a, b) GLUE2(a, b)
// C names carry a leading underscore on i686 and none on x86_64.
#define C_NAME(name) GLUE(__USER_LABEL_PREFIX__, name)

// A byte set record: dimension count 1, the file's length, the file's bytes.
// `data`, when given, names the first of the bytes.
.macro byte_set name, file, data
    .balign 4
    .globl \name
\name:
    .long 1
    .long .Lend_\name - .Lstart_\name
.Lstart_\name:
.ifnb \data
    .globl \data
\data:
.endif
    .incbin "\file"
.Lend_\name:
.endm

// The product's records, in one section that records.ld puts at the end of
// the image, in this order: the brand and product numbers, then byte sets:
// the window title (UTF-8, ending in a zero byte), the logo, the start
// button's normal and hot pictures, the finish picture, the product's
// identity (version, publisher and, for a product outside the brand table,
// its company folder and name), the uninstaller program and the archive.
// tools/setrecords writes another product's records into a built installer
// in their place (see its installer_image.h); the files are the ones the
// build chose (data/CMakeLists.txt copies the pictures into its records/
// folder, and writes the identity and the product's uninstaller there).
    .section .records, "dr"
    .balign 4
    .globl C_NAME(brandNumberRecord)
C_NAME(brandNumberRecord):
    .long BRAND_NUMBER
    .globl C_NAME(productNumberRecord)
C_NAME(productNumberRecord):
    .long PRODUCT_NUMBER
    byte_set C_NAME(windowTitleRecord), "window_title.txt", C_NAME(windowTitle)
    byte_set C_NAME(logoPicture), "logo.jpg"
    byte_set C_NAME(startPicture), "start.jpg"
    byte_set C_NAME(startHotPicture), "start_hot.jpg"
    byte_set C_NAME(finishPicture), "finish.jpg"
    byte_set C_NAME(productIdentity), "identity.txt"
    byte_set C_NAME(uninstallerProgram), "uninstall.exe"
    byte_set C_NAME(productArchive), "product.zip"
