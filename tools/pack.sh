#!/usr/bin/env bash
# Packs a product folder into a shipped i686 installer in one command.
#
# The installer's program is built once, into build/pack (the first run also
# runs tools/setup.sh when something it needs is missing); every run after
# that only packs the folder into the product archive (tools/zippack) and
# writes it, with the product's names, title, pictures and identity, into a
# copy of that program (tools/setrecords), then signs the copy when asked.
# The program is not linked again, so a run costs the same whether or not
# the build optimises at link time, and needs no root. Nothing is written
# under the output's name, or into the winget manifest's folder, until the
# installer is complete: a refused or failed run leaves no output behind.
set -euo pipefail
REPO=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$REPO/build/pack
STUB=$BUILD/app/installer.exe
ZIPPACK=$BUILD/host/zippack
SETRECORDS=$BUILD/host/setrecords

usage() {
  cat <<'EOF'
usage: tools/pack.sh PRODUCT_FOLDER -o OUTPUT.exe [options]
       tools/pack.sh --list-brands
       tools/pack.sh --inspect INSTALLER.exe

Packs PRODUCT_FOLDER into a Windows installer (i686) written to OUTPUT.exe.
The folder must hold the product's program, <product name>.exe, at its top.

  -o, --output FILE             the installer to write (required)
  --company NAME                the company folder of a product of your own
                                (with --product-name; any script, a name
                                Windows can hold as a folder name)
  --product-name NAME           the product of your own: its folder, its
                                program NAME.exe, shortcut and entry
  --brand N                     or: row of the brand table (default 0)
  --product N                   product number within the row (default 11,
                                or 1 in a row of a single product)
  --name NAME                   the product's name: picks the product in the
                                row by name (with --product, both must agree)
  --title TEXT                  the window's title, seen in the task bar and
                                Alt+Tab (default: <product> - 安装程序)
  --logo FILE.jpg               the logo, shown stretched to 211 x 211
                                (default: ui/pictures/logo.jpg)
  --start-picture FILE.jpg      the start button's picture, 220 x 80
                                (default: ui/pictures/start.jpg)
  --start-hot-picture FILE.jpg  the start button's picture under the pointer,
                                220 x 80 (default: ui/pictures/start_hot.jpg)
  --finish-picture FILE.jpg     the picture the start button shows when the
                                installation is complete, 220 x 80
                                (default: data/finish.jpg)
                                Pictures are baseline JPEGs in one scan.
  --time UNIX_SECONDS           time stamped on every file of the archive and
                                on the installer (even, 1980-2106; default
                                1718011800), and the signing time: the same
                                folder and time give the same installer
                                (signing without it stamps the time of the run)
  --compression METHOD          deflate (default) or lzma: smaller downloads,
                                slower packing and installing (see README)
  --level N                     compression, 1 (fastest) to 9 (smallest),
                                default 6; with lzma 0 to 9, default 9
  --threads N                   files compressed at once (default: one per
                                core; the output does not depend on it)
  --version X.Y[.Z[.W]]         the product's version, in the installer's
                                version resource and the installed-apps
                                entry, as four numbers (default 1.0.0.0)
  --publisher NAME              the publisher, likewise, exactly as given
                                (any script, at most 256 characters;
                                default: the company folder name)
  --icon FILE.ico               the installer's and uninstaller's icon
                                (default: the usual one); its 16, 32, 48 and
                                256 px images (other sizes are named and
                                left out)
  --no-uninstaller              no uninstaller, install list or installed-
                                apps entry after installing
  --winget-manifest DIR         also write winget's three manifest files for
                                the installer into DIR (needs --installer-url)
  --installer-url URL           where the installer will be downloaded from
  --license TEXT                the manifest's License (default Proprietary)
  --short-description TEXT      its ShortDescription (default: <product> 安装程序)
  --locale LOCALE               its default locale (default zh-CN)
  --homepage URL                its PackageUrl (default: none)
  --sign CERT.pfx               sign the installer and its uninstaller
                                (Authenticode, SHA-256) with the certificate
                                and key in CERT.pfx
  --sign-password-file FILE     the password of CERT.pfx, on the first line
                                of FILE (default: no password)
  --timestamp-url URL           have the signature time-stamped by this
                                RFC 3161 server (needs the network; the output
                                then differs from run to run)
  -q, --quiet                   no progress and no summary
  --list-brands                 print the brand table (row, company folder,
                                products) and exit
  --inspect INSTALLER.exe       print what an installer carries: names,
                                install folder, title, version, publisher,
                                pictures, uninstaller, archive, signature
  -h, --help                    this text
EOF
}

fail() {
  echo "pack.sh: $*" >&2
  exit 1
}

folder= output= brand=0 product= name= picture=$REPO/data/finish.jpg time=1718011800 time_given= level=
compression=deflate threads=$(nproc) cert= password_file= timestamp_url= quiet= list_brands= title= title_given=
logo= start_picture= start_hot_picture= company= product_name= company_given= product_name_given=
table_given= inspect=
version=1.0.0.0 publisher= icon= no_uninstaller= winget_dir= installer_url=
license= short_description= locale= homepage= manifest_options=()
while [ $# -gt 0 ]; do
  case $1 in
    -h|--help) usage; exit 0 ;;
    -q|--quiet) quiet=1; shift; continue ;;
    --list-brands) list_brands=1; shift; continue ;;
    --no-uninstaller) no_uninstaller=1; shift; continue ;;
    -o|--output|--brand|--product|--name|--finish-picture|--time|--level|--compression|--threads|--sign|\
    --sign-password-file|--timestamp-url|--title|--logo|--start-picture|--start-hot-picture|\
    --version|--publisher|--icon|--winget-manifest|--installer-url|--company|--product-name|\
    --license|--short-description|--locale|--homepage|--inspect)
      [ $# -ge 2 ] || { usage >&2; exit 2; } ;;
    -*) echo "pack.sh: unknown option $1" >&2; usage >&2; exit 2 ;;
  esac
  case $1 in
    -o|--output) output=$2 ;;
    --brand) brand=$2; table_given=1 ;;
    --product) product=$2; table_given=1 ;;
    --name) name=$2; table_given=1 ;;
    --company) company=$2; company_given=1 ;;
    --product-name) product_name=$2; product_name_given=1 ;;
    --inspect) inspect=$2 ;;
    --finish-picture) picture=$2 ;;
    --time) time=$2; time_given=1 ;;
    --title) title=$2; title_given=1 ;;
    --logo) logo=$2 ;;
    --start-picture) start_picture=$2 ;;
    --start-hot-picture) start_hot_picture=$2 ;;
    --level) level=$2 ;;
    --compression) compression=$2 ;;
    --threads) threads=$2 ;;
    --sign) cert=$2 ;;
    --sign-password-file) password_file=$2 ;;
    --timestamp-url) timestamp_url=$2 ;;
    --version) version=$2 ;;
    --publisher) publisher=$2 ;;
    --icon) icon=$2 ;;
    --winget-manifest) winget_dir=$2 ;;
    --installer-url) installer_url=$2 ;;
    --license|--short-description|--locale|--homepage) manifest_options+=("$1" "$2") ;;
    *)
      [ -z "$folder" ] || { echo "pack.sh: one product folder only" >&2; usage >&2; exit 2; }
      folder=$1; shift; continue ;;
  esac
  shift 2
done
packing=1
[ -z "$list_brands" ] && [ -z "$inspect" ] || packing=
if [ -n "$packing" ]; then
  [ -n "$folder" ] || fail "no product folder given (see --help)"
  [ -n "$output" ] || fail "-o is missing: give the installer to write with -o FILE.exe"
fi
if [ -n "$inspect" ]; then
  [ -f "$inspect" ] && [ -r "$inspect" ] || fail "$inspect: no such installer"
fi
own_names=
if [ -n "$company_given$product_name_given" ]; then
  [ -n "$company_given" ] && [ -n "$product_name_given" ] ||
    fail "--company and --product-name go together: give both for a product outside the brand table"
  [ -z "$table_given" ] ||
    fail "--company and --product-name name a product outside the brand table: give them without --brand, --product and --name"
  own_names=1
fi

# --- checks that need no build ----------------------------------------------------
is_number() { [[ $1 =~ ^[0-9]+$ ]]; }
is_number "$brand" || fail "--brand $brand: needs a number"
[ -z "$product" ] || is_number "$product" || fail "--product $product: needs a number"
# --compression: deflate with zlib's levels, or LZMA with xz's presets.
case $compression in
  deflate) level=${level:-6}; [[ $level =~ ^[1-9]$ ]] || fail "--level $level: needs a level from 1 to 9" ;;
  lzma) level=${level:-9}; [[ $level =~ ^[0-9]$ ]] || fail "--level $level: needs a level from 0 to 9 with lzma" ;;
  *) fail "--compression $compression: needs deflate or lzma" ;;
esac
is_number "$threads" && [ "$threads" -ge 1 ] || fail "--threads $threads: needs a number of 1 or more"
picture_options=()
add_picture() {  # add_picture OPTION FILE WHAT: a picture given, which must be there
  [ -z "$2" ] && return
  [ -f "$2" ] && [ -r "$2" ] || fail "$2: no such $3"
  picture_options+=("$1" "$2")
}
# (none of them for --list-brands or --inspect)
if [ -n "$packing" ]; then
  add_picture --logo "$logo" logo
  add_picture --start-picture "$start_picture" "start picture"
  add_picture --start-hot-picture "$start_hot_picture" "start hot picture"
  [ -e "$folder" ] || fail "$folder: no such product folder"
  [ -d "$folder" ] || fail "$folder: not a folder"
  [ -n "$(ls -A "$folder")" ] || fail "$folder: the product folder is empty"
  [ -f "$picture" ] && [ -r "$picture" ] || fail "$picture: no such finish picture"
  out_dir=$(dirname "$output")
  [ -d "$out_dir" ] || fail "$output: its folder $out_dir does not exist"
  [ ! -d "$output" ] || fail "$output: is a folder"
  [ ! -e "$output" ] || [ -w "$output" ] || fail "$output: cannot be replaced (read-only)"
  case $(realpath "$out_dir")/ in
    "$(realpath "$folder")"/*) fail "$output: lies inside the product folder, which would then hold it" ;;
  esac
  if [ -n "$cert" ]; then
    [ -f "$cert" ] && [ -r "$cert" ] || fail "$cert: no such certificate file, or it cannot be read"
    if [ -n "$password_file" ]; then
      [ -f "$password_file" ] && [ -r "$password_file" ] || fail "$password_file: no such password file"
    fi
  elif [ -n "$password_file" ] || [ -n "$timestamp_url" ]; then
    fail "--sign-password-file and --timestamp-url need --sign"
  fi
fi

if [ -n "$icon" ]; then [ -f "$icon" ] && [ -r "$icon" ] || fail "$icon: no such icon file"; fi
if [ -n "$winget_dir" ] || [ -n "$installer_url" ]; then
  [ -n "$winget_dir" ] && [ -n "$installer_url" ] || fail "--winget-manifest and --installer-url go together"
  [[ $installer_url =~ ^https?://[^[:space:]]+$ ]] || fail "--installer-url $installer_url: needs an http(s) address"
  [ -d "$winget_dir" ] || fail "$winget_dir: no such folder for the winget manifest"
elif [ ${#manifest_options[@]} -gt 0 ]; then
  fail "${manifest_options[0]} is for the winget manifest: give it with --winget-manifest and --installer-url"
fi

# --- the installer's program, built once --------------------------------------------
# The program is a Windows one: it is there as a file, with or without an
# execute bit; the build machine's tools must run.
need_setup=
[ -f "$STUB" ] && [ -x "$ZIPPACK" ] && [ -x "$SETRECORDS" ] && [ -x "$BUILD/host/facts" ] || need_setup=1
if [ -n "$cert" ] || [ -n "$inspect" ]; then
  command -v osslsigncode >/dev/null && command -v openssl >/dev/null || need_setup=1
fi
if [ -n "$need_setup" ]; then
  [ -n "$quiet" ] || echo "pack.sh: setting up and building the installer program once ($BUILD)" >&2
  "$REPO/tools/setup.sh" >&2
fi
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if [ ! -f "$BUILD/build.ninja" ]; then
  cmake -S "$REPO" -B "$BUILD" -G Ninja -Wno-dev -DCMAKE_TOOLCHAIN_FILE="$REPO/cmake/i686-w64-mingw32.cmake" \
    -DBUILD_TESTS=OFF >"$log" 2>&1 || { cat "$log" >&2; fail "configuring $BUILD failed"; }
fi
# A no-op when the sources have not changed since the last run (ninja
# itself: cmake --build around it costs a tenth of a second more). A user
# who cannot write the build folder (another user built it) packs with the
# program as it was built.
if [ -w "$BUILD" ]; then
  ninja -C "$BUILD" installer zippack setrecords facts >"$log" 2>&1 ||
    { cat "$log" >&2; fail "building $BUILD failed"; }
fi
# The tools name this command in their messages.
setrecords() { "$SETRECORDS" --as pack.sh "$@"; }
if [ -n "$list_brands" ]; then
  setrecords brands
  exit 0
fi

# --- inspecting an installer ---------------------------------------------------------
# The signature as osslsigncode reads it, without judging the certificate's
# chain (Windows does that against its own roots).
inspect_signature() {
  local text subject when
  text=$(osslsigncode verify -in "$1" 2>&1) || true
  if ! grep -q "Signer's certificate:" <<<"$text"; then
    echo "  signature:      none"
    return
  fi
  subject=$(grep -m 1 "Subject:" <<<"$text" | sed 's/^[[:space:]]*Subject: *//')
  printf -v subject '%b' "$subject"
  when=$(grep -m 1 "Signing time:" <<<"$text" | sed 's/^[[:space:]]*Signing time: *//')
  echo "  signature:      by $subject, signed ${when:-at an unknown time}$(
    grep -q "Timestamp is not available" <<<"$text" && echo ", not time-stamped" || echo ", time-stamped")"
  local current calculated
  current=$(grep -m 1 "Current message digest" <<<"$text" | sed 's/.*: *//')
  calculated=$(grep -m 1 "Calculated message digest" <<<"$text" | sed 's/.*: *//')
  if [ -n "$current" ] && [ "$current" = "$calculated" ]; then
    echo "                  the file is as it was signed"
  else
    echo "                  the file was changed after it was signed"
  fi
}
if [ -n "$inspect" ]; then
  echo "$inspect"
  setrecords inspect "$inspect" || exit 1
  inspect_signature "$inspect"
  exit 0
fi

# --- checks of the product, its identity, title and pictures, the certificate ----------
# All in one run of the records writer, which answers the product, the
# version once as four numbers (for every record, resource and the
# installed-apps entry) and as given (the package manager's), and the title.
if [ -n "$own_names" ]; then
  product_options=(--company "$company" --product-name "$product_name")
  chosen=("${product_options[@]}")
else
  chosen=(--brand "$brand" ${product:+--product "$product"} ${name:+--name "$name"})
fi
checked=$(setrecords check "${chosen[@]}" --version "$version" --publisher "$publisher" --time "$time" \
          ${title_given:+--title "$title"} "${picture_options[@]}" --finish-picture "$picture") || exit 1
IFS=$'\t' read -r product name company version package_version title <<<"$checked"
[ -n "$own_names" ] || product_options=(--brand "$brand" --product "$product")
manifest=()
if [ -n "$winget_dir" ]; then
  manifest=(python3 "$REPO/tools/winget_manifest.py" --as pack.sh "$winget_dir" --url "$installer_url"
            --name "$name" --company "$company" --publisher "${publisher:-$company}" --version "$version"
            --package-version "$package_version" --facts "$BUILD/host/facts" "${manifest_options[@]}")
  "${manifest[@]}" --check || exit 1
fi
if [ -n "$cert" ]; then
  # A password file whose first line is empty (or an empty file, which
  # OpenSSL cannot read a line from) means no password, as no file does.
  pass=(-passin pass:) readpass=(-pass "")
  if [ -n "$password_file" ] && [ -n "$(head -n 1 "$password_file" | tr -d '\r')" ]; then
    pass=(-passin "file:$password_file") readpass=(-readpass "$password_file")
  fi
  # OpenSSL 3 reads older .pfx files (RC2, 3DES) only through its legacy provider.
  pkcs12() { openssl pkcs12 -in "$cert" "${pass[@]}" "$@" 2>&1 || openssl pkcs12 -legacy -in "$cert" "${pass[@]}" "$@" 2>&1; }
  if ! checked=$(pkcs12 -noout); then
    case $checked in
      *"invalid password"*)
        if [ "${pass[1]}" = "pass:" ]; then
          fail "$cert: is protected by a password${password_file:+, and the first line of $password_file is empty}; give the password's file with --sign-password-file FILE"
        fi
        fail "$cert: wrong password (in $password_file)" ;;
      *) fail "$cert: not a PKCS#12 (.pfx) file" ;;
    esac
  fi
  [[ $(pkcs12 -nocerts -nodes) == *"PRIVATE KEY"* ]] || fail "$cert: holds no private key"
  signer=$(pkcs12 -nokeys -clcerts | openssl x509 -noout -subject -nameopt oneline,-esc_msb 2>/dev/null) ||
    fail "$cert: holds no certificate"
fi

# --- packing ---------------------------------------------------------------------------
work=$(mktemp -d)
partial=$(mktemp "$out_dir/.$(basename "$output").XXXXXX" 2>/dev/null) ||
  { rm -rf "$work"; fail "$output: its folder $out_dir cannot be written"; }
trap 'rm -rf "$log" "$work" "$partial"' EXIT
trap 'exit 130' INT TERM
progress=(--progress)
[ -z "$quiet" ] || progress=()
summary=$("$ZIPPACK" --as pack.sh --program "$name" --time "$time" --compression "$compression" --level "$level" --threads "$threads" "${progress[@]}" \
          "$folder" "$work/product.zip") || exit 1
identity=(--version "$version")
[ -z "$publisher" ] || identity+=(--publisher "$publisher")
[ -z "$icon" ] || identity+=(--icon "$icon")
if [ -n "$cert" ]; then
  sign=(osslsigncode sign -pkcs12 "$cert" -h sha256 -n "$name ($company)")
  sign+=("${readpass[@]}")
  # Without --time the signature carries the time of the run: Windows shows
  # it as the signing date, which must lie within the certificate's validity.
  signing_time=$time
  [ -n "$time_given" ] || signing_time=$(date +%s)
  if [ -n "$timestamp_url" ]; then sign+=(-ts "$timestamp_url"); else sign+=(-time "$signing_time"); fi
fi
# The uninstaller the installer carries: none, the program's own with the
# product's resources, or that one signed with the same certificate before
# it is carried.
uninstaller=()
if [ -n "$no_uninstaller" ]; then
  uninstaller=(--no-uninstaller)
elif [ -n "$cert" ]; then
  setrecords uninstaller "$STUB" "$work/uninstall.exe" "${product_options[@]}" "${identity[@]}" || exit 1
  "${sign[@]}" -in "$work/uninstall.exe" -out "$work/uninstall-signed.exe" >"$log" 2>&1 ||
    { cat "$log" >&2; fail "$output: signing failed; nothing was written (the uninstaller could not be signed)"; }
  uninstaller=(--uninstaller "$work/uninstall-signed.exe")
fi
# --no-uninstaller stands last.
setrecords write "$STUB" "$work/installer.exe" --archive "$work/product.zip" \
  --finish-picture "$picture" "${picture_options[@]}" --title "$title" "${product_options[@]}" \
  --time "$time" "${identity[@]}" --original-filename "$(basename "$output")" "${uninstaller[@]}" || exit 1
if [ -n "$cert" ]; then
  "${sign[@]}" -in "$work/installer.exe" -out "$work/signed.exe" >"$log" 2>&1 ||
    { cat "$log" >&2; fail "$output: signing failed; nothing was written"; }
  mv "$work/signed.exe" "$work/installer.exe"
fi
mv "$work/installer.exe" "$partial"
chmod 0755 "$partial"
# The manifest describes the finished installer's bytes; it is written
# whole or not at all, before the installer takes its name.
if [ -n "$winget_dir" ]; then
  "${manifest[@]}" --installer "$partial" || exit 1
fi
mv -f "$partial" "$output"

if [ -z "$quiet" ]; then
  commas() { sed ':a;s/\B[0-9]\{3\}\>/,&/;ta' <<<"$1"; }
  if [ -n "$own_names" ]; then
    echo "$name (of $company), installed into $company\\$name on C: or D:"
  else
    echo "$name (brand $brand, product $product), installed into $company\\$name on C: or D:"
  fi
  echo "  $summary"
  echo "  version $version, publisher ${publisher:-$company (the company folder)}, title \"$title\""
  [ -z "$cert" ] || echo "  signed by ${signer#subject=}"
  [ -z "$winget_dir" ] || echo "  winget manifest in $winget_dir"
  echo "wrote $output: $(commas "$(stat -c %s "$output")") bytes"
fi
