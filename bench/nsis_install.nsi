; The NSIS peer of the whole-installation benchmark: the same folder installed
; into a folder on C: with a desktop shortcut to its program, zlib like ours.
; Defines: PAYLOAD (the folder), PRODUCT (the program's name without .exe),
; OUTFILE, TARGET (amd64-unicode or x86-unicode), and PROGRESS for the
; variant with its progress page (closed automatically when done); without
; PROGRESS the installer is meant to run silently (/S). COMPRESSOR: zlib
; (the default), lzma (each file on its own, NSIS's 8 MB dictionary) or
; solid-lzma (one stream of every file, with a 64 MB dictionary).
Unicode true
Target ${TARGET}
!ifndef COMPRESSOR
  !define COMPRESSOR zlib
!endif
!if ${COMPRESSOR} == solid-lzma
  SetCompressor /SOLID lzma
  SetCompressorDictSize 64
!else
  SetCompressor ${COMPRESSOR}
!endif
Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "C:\nsis-bench\${PRODUCT}"
RequestExecutionLevel user
!ifdef PROGRESS
  Page instfiles
  AutoCloseWindow true
!endif
Section
  SetOutPath "$INSTDIR"
  File /r "${PAYLOAD}/*"
  CreateShortcut "$DESKTOP\${PRODUCT}.lnk" "$INSTDIR\${PRODUCT}.exe"
SectionEnd
