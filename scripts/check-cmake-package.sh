#!/usr/bin/env bash
# Checks the installed CMake package in PREFIX (the Debian package unpacked
# with dpkg-deb -x, or a `cmake --install` prefix) as firmware uses it:
# testing/picture_consumer packs its pictures at build time and draws the
# picture logo by its name through rgb565pack::reader, and the pixels it prints
# must be those of rgb565unpack's preview of that picture packed on its own.
#
# - Natively, with Makefiles, the package found through CMAKE_PREFIX_PATH, the
#   pair read as files. A touched PNG is packed again and main.c, whose
#   pictures.h did not change, is not compiled again; a changed option, and a
#   picture added with an old date, are packed again.
# - For QEMU's micro:bit, with cmake/arm-none-eabi-cortex-m0.cmake (which keeps
#   find_package off the build machine, as an SDK's does: the package is given
#   as rgb565pack_DIR), with Ninja where there is one, the pair linked into
#   flash (LINK_PAIR), over a magenta key with hard edges. A touched PNG is
#   packed again and compiles the pair's object, not main.c. Skipped, with a
#   message, without gcc-arm-none-eabi or qemu-system-arm.
#   scripts/check-cmake-package.sh PREFIX
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
prefix=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The rows of a 24-bit bottom-up BMP as the consumer prints them: "row", then
# each pixel's RGB565 value in hex. A preview widens RGB565 by repeating each
# channel's top bits below them, so its top bits are the packed value.
bmp_rows() {
  local -a b
  read -r -a b <<<"$(od -An -v -tu1 "$1" | tr '\n' ' ')"
  local offset=$((b[10] | b[11] << 8 | b[12] << 16 | b[13] << 24))
  local width=$((b[18] | b[19] << 8)) height=$((b[22] | b[23] << 8))
  local stride=$(((3 * width + 3) / 4 * 4)) y x at line
  for ((y = height - 1; y >= 0; --y)); do
    line=row
    for ((x = 0; x < width; ++x)); do
      at=$((offset + y * stride + 3 * x))
      line+=$(printf ' %04x' $(((b[at + 2] >> 3) << 11 | (b[at + 1] >> 2) << 5 | b[at] >> 3)))
    done
    echo "$line"
  done
}

# The logo as rgb565unpack previews it when it is packed alone, with the given
# options of rgb565pack.
expected_logo() {
  local out=$work/reference
  rm -rf "$out" && mkdir -p "$out"
  "$prefix/bin/rgb565pack" --quiet --output="$out/BMP_DATA" "$@" -- \
    "$source_dir/testing/picture_consumer/pictures/logo.png"
  "$prefix/bin/rgb565unpack" "$out" >/dev/null
  bmp_rows "$out/BMP_PREVIEW/000.bmp"
}

# Compares what a consumer printed (in $work/drawn.txt) with the preview.
check_drawn() {
  local what=$1
  shift
  expected_logo "$@" >"$work/expected.txt"
  if ! grep '^row' "$work/drawn.txt" | cmp -s - "$work/expected.txt"; then
    echo "$what: the logo drawn differs from rgb565unpack's preview:"
    diff <(grep '^row' "$work/drawn.txt") "$work/expected.txt" || true
    exit 1
  fi
  echo "$what: draws PICTURE_LOGO as rgb565unpack previews it ($(head -n 1 "$work/drawn.txt"))"
}

# Fails unless the given options change how the logo is packed: else its check
# could not tell whether they reach rgb565pack.
options_show() {
  if [ "$(expected_logo)" = "$(expected_logo "$@")" ]; then
    echo "logo.png looks the same with $*: the check could not see the option"
    exit 1
  fi
}

# A fresh copy of the consumer, so that the checks can touch its pictures.
copy_consumer() {
  cp -r "$source_dir/testing/picture_consumer" "$work/$1"
}

# Runs a configure or build step quietly, its output kept in $work/step.txt.
step() {
  "$@" >"$work/step.txt" 2>&1 || { cat "$work/step.txt"; exit 1; }
}

# Fails unless the last step printed a line that matches the pattern (yes), or
# none (no).
printed() {
  local what=$1 want=$2 pattern=$3 found=no
  grep -qE "$pattern" "$work/step.txt" && found=yes
  if [ "$found" != "$want" ]; then
    echo "$what: expected $([ "$want" = yes ] || echo "no ")line matching /$pattern/ in:"
    cat "$work/step.txt"
    exit 1
  fi
}
packing='rgb565pack: packing [0-9]+ pictures for consumer'
main_compiled='Building C object .*/main\.c\.o'
pair_compiled='Building C object .*/rgb565pack_pair\.c\.o'

# The adapters' targets: each names files that the package holds.
mkdir -p "$work/targets"
cat >"$work/targets/CMakeLists.txt" <<'EOF'
cmake_minimum_required(VERSION 3.20)
project(targets NONE)
find_package(rgb565pack 1.0 CONFIG REQUIRED)
foreach(adapter reader lvgl esp_lcd zephyr tft_espi)
  if(NOT TARGET rgb565pack::${adapter})
    message(FATAL_ERROR "no target rgb565pack::${adapter}")
  endif()
  get_target_property(sources rgb565pack::${adapter} INTERFACE_SOURCES)
  get_target_property(includes rgb565pack::${adapter} INTERFACE_INCLUDE_DIRECTORIES)
  foreach(path IN LISTS includes sources)
    if(path AND NOT EXISTS "${path}")
      message(FATAL_ERROR "rgb565pack::${adapter} names ${path}, which is not there")
    endif()
  endforeach()
endforeach()
get_target_property(header_only rgb565pack::tft_espi INTERFACE_SOURCES)
if(header_only OR NOT EXISTS "${includes}/rgb565pack_tft_espi.h")
  message(FATAL_ERROR "rgb565pack::tft_espi is its header alone")
endif()
EOF
step cmake -S "$work/targets" -B "$work/targets/build" -DCMAKE_PREFIX_PATH="$prefix"
echo "targets: rgb565pack::reader, ::lvgl, ::esp_lcd, ::zephyr and ::tft_espi name the package's files"

# Natively.
copy_consumer native-source
native=$work/native
step cmake -S "$work/native-source" -B "$native" -G "Unix Makefiles" \
  -DCMAKE_PREFIX_PATH="$prefix"
step cmake --build "$native" -j2
printed native yes "$packing"
"$native/consumer" "$native/generated/pictures" >"$work/drawn.txt"
check_drawn native

touch "$work/native-source/pictures/logo.png"
step cmake --build "$native" -j2
printed "native, logo.png touched" yes "$packing"
printed "native, logo.png touched" no "$main_compiled"
echo "native, logo.png touched: packed again, main.c not compiled again"

step cmake "$native" -DPICTURE_OPTIONS="DITHER;ordered"
step cmake --build "$native" -j2
printed "native, DITHER ordered" yes "$packing"
"$native/consumer" "$native/generated/pictures" >"$work/drawn.txt"
options_show --dither=ordered
check_drawn "native, DITHER ordered" --dither=ordered

cp -p "$work/native-source/pictures/arrow.png" "$work/native-source/pictures/zebra.png"
step cmake --build "$native" -j2
printed "native, zebra.png added" yes "$packing"
printed "native, zebra.png added" yes "$main_compiled"
"$native/consumer" "$native/generated/pictures" >"$work/drawn.txt"
check_drawn "native, zebra.png added" --dither=ordered

# BYTE_ORDER and C_SOURCE: the mark, the constant, and pictures.c compiled
# into the target with its flags (-Wall -Wextra -Wpedantic -Werror).
step cmake "$native" -DPICTURE_OPTIONS="BYTE_ORDER;high-first;C_SOURCE"
step cmake --build "$native" -j2
printed "native, BYTE_ORDER high-first C_SOURCE" yes 'Building C object .*/pictures\.c\.o'
if [ "$(cat "$native/generated/pictures/byte_order.txt")" != high-first ] ||
  ! grep -q '^#define RGB565PACK_PIXELS_HIGH_BYTE_FIRST 1$' "$native/generated/pictures/pictures.h"; then
  echo "native, BYTE_ORDER high-first: no mark, or pictures.h does not say it"
  exit 1
fi
echo "native, BYTE_ORDER high-first C_SOURCE: marked, and pictures.c compiled"

# For the micro:bit.
if ! command -v arm-none-eabi-gcc >/dev/null || ! command -v qemu-system-arm >/dev/null; then
  echo "skipped: the cross build needs gcc-arm-none-eabi and qemu-system-arm"
  exit 0
fi
generator="Unix Makefiles"
command -v ninja >/dev/null && generator=Ninja
copy_consumer cross-source
cross=$work/cross
step cmake -S "$work/cross-source" -B "$cross" -G "$generator" -DCMAKE_BUILD_TYPE=MinSizeRel \
  -DCMAKE_TOOLCHAIN_FILE="$source_dir/cmake/arm-none-eabi-cortex-m0.cmake" \
  -Drgb565pack_DIR="$prefix/share/rgb565pack/cmake" \
  -DCORTEX_M0_DIR="$source_dir/display_reader/cortex_m0" \
  -DPICTURE_OPTIONS="BACKGROUND;#ff00ff;HARD_EDGES"
step cmake --build "$cross" -j2
printed cross yes "$packing"
status=0
timeout 300 qemu-system-arm -M microbit -nographic -monitor none \
  -semihosting-config enable=on,target=native -kernel "$cross/consumer" \
  >"$work/drawn.txt" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
  cat "$work/drawn.txt"
  echo "cross: the consumer failed on QEMU's micro:bit (exit status $status)"
  exit 1
fi
options_show --background=#ff00ff --hard-edges
check_drawn "cross ($generator), micro:bit, BACKGROUND #ff00ff HARD_EDGES" \
  --background=#ff00ff --hard-edges

touch "$work/cross-source/pictures/logo.png"
step cmake --build "$cross" -j2
printed "cross, logo.png touched" yes "$packing"
printed "cross, logo.png touched" yes "$pair_compiled"
printed "cross, logo.png touched" no "$main_compiled"
echo "cross, logo.png touched: packed again, the pair's object compiled again, main.c not"
