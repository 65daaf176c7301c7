#!/usr/bin/env bash
# Prepares this Debian machine to build and test the installer. Idempotent:
# each step checks whether its result is already there.
#   - apt packages: mingw-w64 (posix), Wine 64- and 32-bit, Xvfb, fonts, tools
#     (among them osslsigncode, which tools/pack.sh signs with)
#   - qemu-i386 from trixie, registered through binfmt_misc, so that the
#     32-bit Wine can run on this kernel (it has no native 32-bit support)
#   - dependency sources from Debian (minizip, libjpeg-turbo, zlib, the LZMA
#     SDK) and their static mingw builds under .deps/
set -euo pipefail
REPO=$(cd "$(dirname "$0")/.." && pwd)
DEPS=$REPO/.deps
QDIR=/opt/qemu-trixie
export DEBIAN_FRONTEND=noninteractive
SUDO=; [ "$(id -u)" = 0 ] || SUDO=sudo

# Every step says what it does; a failure names the step it stopped in.
step="starting"
log() { step=$*; printf '[setup] %s\n' "$*"; }
trap 'printf "[setup] FAILED while %s (tools/setup.sh line %s)\n" "$step" "$LINENO" >&2' ERR

# The machine's own Debian archive address (never written into the repo).
ARCHIVE_URI=$(awk '/^URIs:/{print $2; exit}' /etc/apt/sources.list.d/debian.sources)

# --- 1. qemu-i386 from trixie, registered for i386 ELF programs -------------
if [ ! -x $QDIR/qemu-i386 ]; then
  log "fetching trixie's qemu-i386"
  $SUDO mkdir -p $QDIR/apt/lists/partial $QDIR/apt/cache/archives/partial $QDIR/deb
  echo "deb [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $ARCHIVE_URI trixie main" \
    | $SUDO tee $QDIR/apt/sources.list >/dev/null
  TRX=(-o Dir::Etc::SourceList=$QDIR/apt/sources.list -o Dir::Etc::SourceParts=/dev/null
       -o Dir::State::Lists=$QDIR/apt/lists -o Dir::Cache=$QDIR/apt/cache
       -o APT::Architectures::=amd64 -o APT::Sandbox::User=root)
  $SUDO apt-get "${TRX[@]}" update -q >/dev/null
  (cd $QDIR/deb && $SUDO apt-get "${TRX[@]}" download qemu-user >/dev/null)
  $SUDO dpkg-deb -x $QDIR/deb/qemu-user_*_amd64.deb $QDIR/root
  $SUDO cp $QDIR/root/usr/bin/qemu-i386 $QDIR/qemu-i386
  $SUDO rm -rf $QDIR/root $QDIR/deb $QDIR/apt
fi
mountpoint -q /proc/sys/fs/binfmt_misc || $SUDO mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc
if [ ! -e /proc/sys/fs/binfmt_misc/i386-wine32 ]; then
  log "registering qemu-i386 for i386 programs"
  printf '%s' ':i386-wine32:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00:\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:'"$QDIR"'/qemu-i386:F' \
    | $SUDO tee /proc/sys/fs/binfmt_misc/register >/dev/null
fi

# --- 2. apt packages ----------------------------------------------------------
PACKAGES=(cmake ninja-build g++ make python3 dpkg-dev
          g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix binutils-mingw-w64
          libz-mingw-w64-dev googletest zlib1g-dev
          wine wine32:i386 wine64 fonts-wine xvfb x11-utils xdotool imagemagick
          fonts-wqy-microhei locales unzip zip libjpeg-turbo-progs libjpeg62-turbo-dev
          clang libclang-rt-14-dev nsis libarchive-tools hyperfine openssl osslsigncode
          python3-jsonschema python3-yaml liblzma-dev xz-utils)
missing=()
dpkg --print-foreign-architectures | grep -qx i386 || $SUDO dpkg --add-architecture i386
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  log "installing: ${missing[*]}"
  $SUDO apt-get update -q >/dev/null
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}" >/dev/null
fi
locale -a 2>/dev/null | grep -qi '^zh_CN.utf8$' || $SUDO localedef -i zh_CN -f UTF-8 zh_CN.UTF-8

# --- 3. dependency sources from Debian ----------------------------------------
SRC=$DEPS/src
missing=()
for p in minizip libjpeg-turbo zlib lzma; do
  ls -d $SRC/$p-[0-9]*/ >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  log "fetching sources: ${missing[*]}"
  mkdir -p $SRC/apt/lists/partial $SRC/apt/cache/archives/partial $SRC/apt/parts
  awk '/^Types:/{print "Types: deb-src"; next} {print}' /etc/apt/sources.list.d/debian.sources \
    | awk 'BEGIN{RS=""; ORS="\n\n"} !/security/' > $SRC/apt/parts/debian-src.sources
  SRCAPT=(-o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts=$SRC/apt/parts
          -o Dir::State::Lists=$SRC/apt/lists -o Dir::Cache=$SRC/apt/cache -o APT::Sandbox::User=root)
  apt-get "${SRCAPT[@]}" update -q >/dev/null
  (cd $SRC && apt-get "${SRCAPT[@]}" source -q --only-source "${missing[@]}" >/dev/null)
  rm -rf $SRC/apt
fi
MINIZIP=$(ls -d $SRC/minizip-[0-9]*/ | head -1)
JPEG=$(ls -d $SRC/libjpeg-turbo-[0-9]*/ | head -1)
ZLIB=$(ls -d $SRC/zlib-[0-9]*/ | head -1)
LZMA=$(ls -d $SRC/lzma-[0-9]*/ | head -1)

# --- 4. static mingw builds of libjpeg ----------------------------------------
# A decoder of baseline JPEGs only: tools/deps/libjpeg-decoder.patch turns off
# libjpeg's own switches for multi-scan and progressive files, block
# smoothing, the fast, float and scaled IDCTs, merged upsampling and colour
# quantizing. Its method tables would otherwise keep all of them linked.
# Sections per function so that the link keeps only the decoder parts used;
# the compiler's intermediate code besides the machine code, for the
# installer's link-time optimisation; msvcrt's printf family instead of
# mingw's own, larger one.
JPEG_PATCH=$REPO/tools/deps/libjpeg-decoder.patch
JPEG_FLAGS="-Os -ffunction-sections -fdata-sections -fno-asynchronous-unwind-tables -flto -ffat-lto-objects -D__USE_MINGW_ANSI_STDIO=0"
JPEG_STAMP="$JPEG_FLAGS $(sha256sum < "$JPEG_PATCH" | cut -c1-16)"
JPEG_SRC=$DEPS/build/libjpeg-src
for triplet in i686-w64-mingw32 x86_64-w64-mingw32; do
  out=$DEPS/$triplet
  if [ "$(cat $out/.jpeg-flags 2>/dev/null)" != "$JPEG_STAMP" ] || [ ! -f $out/lib/libjpeg.a ]; then
    if [ "$(cat $JPEG_SRC/.patched 2>/dev/null)" != "$JPEG_STAMP" ]; then
      rm -rf $JPEG_SRC
      mkdir -p $DEPS/build && cp -a "$JPEG" $JPEG_SRC
      patch -d $JPEG_SRC -p1 -s < "$JPEG_PATCH"
      echo "$JPEG_STAMP" > $JPEG_SRC/.patched
    fi
    log "building libjpeg for $triplet"
    rm -rf $DEPS/build/jpeg-$triplet
    cmake -S $JPEG_SRC -B $DEPS/build/jpeg-$triplet -G Ninja \
      -DCMAKE_TOOLCHAIN_FILE=$REPO/cmake/$triplet.cmake -DCMAKE_BUILD_TYPE=MinSizeRel \
      -DCMAKE_C_FLAGS_MINSIZEREL="$JPEG_FLAGS" \
      -DCMAKE_INSTALL_PREFIX=$out -DENABLE_SHARED=OFF -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF \
      -DWITH_ARITH_ENC=OFF -DWITH_ARITH_DEC=OFF -Wno-dev >/dev/null
    cmake --build $DEPS/build/jpeg-$triplet --target jpeg-static >/dev/null
    mkdir -p $out/lib $out/include
    cp $DEPS/build/jpeg-$triplet/libjpeg.a $out/lib/
    cp $JPEG_SRC/jpeglib.h $JPEG_SRC/jmorecfg.h $JPEG_SRC/jerror.h $DEPS/build/jpeg-$triplet/jconfig.h \
      $out/include/
    echo "$JPEG_STAMP" > $out/.jpeg-flags
  fi
done

# --- 5. static mingw builds of zlib's inflate ------------------------------------
# The installer only inflates and checks CRC-32s: this library holds just those
# parts of zlib. Its tables are made at run time (BUILDFIXED, DYNAMIC_CRC_TABLE)
# instead of lying in the program. The inner loops (crc32.c, inffast.c,
# inflate.c) are built for speed: at -Os the i686 build took about a quarter
# more time to unpack under the 32-bit Wine. The rest is built for size.
# crc32.c and inflate.c keep their zero-filled tables in .bss: no
# -fdata-sections, whose per-variable sections the linker would place among
# the initialised data. Test programs that need deflate link the toolchain's
# whole zlib instead.
ZLIB_FLAGS="-ffunction-sections -fno-asynchronous-unwind-tables -DBUILDFIXED -DDYNAMIC_CRC_TABLE"
ZLIB_SPEED="-O2 -fno-align-functions -fno-align-jumps -fno-align-loops -fno-align-labels"
ZLIB_PARTS=("adler32:-Os -fdata-sections" "crc32:$ZLIB_SPEED" "inffast:$ZLIB_SPEED -fdata-sections"
            "inflate:$ZLIB_SPEED" "inftrees:-Os -fdata-sections" "zutil:-Os -fdata-sections")
for triplet in i686-w64-mingw32 x86_64-w64-mingw32; do
  out=$DEPS/$triplet
  stamp="$ZLIB_FLAGS ${ZLIB_PARTS[*]}"
  if [ "$(cat $out/.zlib-flags 2>/dev/null)" != "$stamp" ] || [ ! -f $out/lib/libz-inflate.a ]; then
    log "building zlib's inflate for $triplet"
    obj=$DEPS/build/zlib-$triplet
    rm -rf $obj && mkdir -p $obj $out/lib
    for part in "${ZLIB_PARTS[@]}"; do
      file=${part%%:*}
      $triplet-gcc-posix $ZLIB_FLAGS ${part#*:} -c "$ZLIB/$file.c" -o $obj/$file.o
    done
    rm -f $out/lib/libz-inflate.a
    $triplet-gcc-ar-posix rcs $out/lib/libz-inflate.a $obj/*.o
    echo "$stamp" > $out/.zlib-flags
  fi
done
# Relative links: .deps/ may be shared with other checkouts through a link.
ln -sfn "src/$(basename "$MINIZIP")" $DEPS/minizip

# --- 6. static mingw builds of the LZMA SDK's decoder ----------------------------
# The installer decodes the product archive's LZMA items with the SDK's
# small decoder (LzmaDec.c) alone, built for speed like zlib's inner loops.
# The SDK's C folder is also linked as .deps/lzma-sdk: the tests build its
# encoder for their fixtures, the native builds (fuzzer, benchmark) its
# decoder.
LZMA_FLAGS="-ffunction-sections -fno-asynchronous-unwind-tables $ZLIB_SPEED"
for triplet in i686-w64-mingw32 x86_64-w64-mingw32; do
  out=$DEPS/$triplet
  if [ "$(cat $out/.lzma-flags 2>/dev/null)" != "$LZMA_FLAGS" ] || [ ! -f $out/lib/liblzma-decoder.a ]; then
    log "building the LZMA decoder for $triplet"
    obj=$DEPS/build/lzma-$triplet
    rm -rf $obj && mkdir -p $obj $out/lib $out/include
    $triplet-gcc-posix $LZMA_FLAGS -c "$LZMA/C/LzmaDec.c" -o $obj/LzmaDec.o
    rm -f $out/lib/liblzma-decoder.a
    $triplet-gcc-ar-posix rcs $out/lib/liblzma-decoder.a $obj/LzmaDec.o
    cp "$LZMA/C/LzmaDec.h" "$LZMA/C/Types.h" $out/include/
    echo "$LZMA_FLAGS" > $out/.lzma-flags
  fi
done
ln -sfn "src/$(basename "$LZMA")/C" $DEPS/lzma-sdk

# --- 7. what was built from what ------------------------------------------------
log "recording versions in .deps/VERSIONS"
{
  for dsc in $SRC/*.dsc; do echo "Debian source: $(basename "$dsc" .dsc)"; done
  echo "full zlib for the tests: libz-mingw-w64-dev $(dpkg-query -W -f='${Version}' libz-mingw-w64-dev)"
  echo "googletest: $(dpkg-query -W -f='${Version}' googletest)"
  echo "mingw-w64 g++: $(i686-w64-mingw32-g++-posix -dumpversion)"
  echo "wine: $(wine --version 2>/dev/null)"
  echo "qemu-i386: $($QDIR/qemu-i386 --version | head -1)"
} > $DEPS/VERSIONS
log "ready"
