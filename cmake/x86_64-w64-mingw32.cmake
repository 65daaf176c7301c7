# Cross-compiling for x86_64 Windows with Debian's mingw-w64 (posix threads,
# which GoogleTest needs; everything is linked statically).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER   ${TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER  ${TRIPLET}-windres)
# Archives of link-time-optimised objects need the compiler's plugin to index
# their symbols.
set(CMAKE_AR     ${TRIPLET}-gcc-ar-posix)
set(CMAKE_RANLIB ${TRIPLET}-gcc-ranlib-posix)
set(CMAKE_FIND_ROOT_PATH /usr/${TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
