// The constant byte sets, taken verbatim from their files with .incbin so that
// no generated source holds megabytes of numbers. The assembler finds the
// files through its include path (-Wa,-I...). Each record gets its own
// .rdata$ section: the linker merges them into .rdata, and --gc-sections can
// still drop a record that a program never names.

#define GLUE2(a, b) a##b
#define GLUE(a, b) GLUE2(a, b)
// C names carry a leading underscore on i686 and none on x86_64.
#define C_NAME(name) GLUE(__USER_LABEL_PREFIX__, name)

// A byte set record: dimension count 1, the file's length, the file's bytes.
.macro byte_set name, file
    .balign 4
    .globl \name
\name:
    .long 1
    .long .Lend_\name - .Lstart_\name
.Lstart_\name:
    .incbin "\file"
.Lend_\name:
.endm

    .section .rdata$logoPicture, "dr"
    byte_set C_NAME(logoPicture), "logo.jpg"
    .section .rdata$startPicture, "dr"
    byte_set C_NAME(startPicture), "start.jpg"
    .section .rdata$startHotPicture, "dr"
    byte_set C_NAME(startHotPicture), "start_hot.jpg"

// The product's records, in one section that records.ld puts at the end of
// the image, in this order: the brand and product numbers, the finish
// picture, the product's identity (version and publisher), the uninstaller
// program, the archive. tools/setrecords writes another product's records
// into a built installer in their place (see its installer_image.h): only
// the last record may grow or shrink freely there.
    .section .records, "dr"
    .balign 4
    .globl C_NAME(brandNumberRecord)
C_NAME(brandNumberRecord):
    .long BRAND_NUMBER
    .globl C_NAME(productNumberRecord)
C_NAME(productNumberRecord):
    .long PRODUCT_NUMBER
    byte_set C_NAME(finishPicture), "finish.jpg"
    byte_set C_NAME(productIdentity), "identity.txt"
    byte_set C_NAME(uninstallerProgram), "uninstall.exe"
    byte_set C_NAME(productArchive), "product.zip"
