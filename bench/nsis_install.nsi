; The NSIS peer of the whole-installation benchmark: the same folder installed
; into a folder on C: with a desktop shortcut to its program, zlib like ours.
; Defines: PAYLOAD (the folder), PRODUCT (the program's name without .exe),
; OUTFILE, TARGET (amd64-unicode or x86-unicode), and PROGRESS for the
; variant with its progress page (closed automatically when done); without
; PROGRESS the installer is meant to run silently (/S).
Unicode true
Target ${TARGET}
SetCompressor zlib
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
