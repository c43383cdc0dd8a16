#!/usr/bin/env bash
# Runs the README's first command, `cmake --workflow --preset example`, on a copy
# of the source tree as a machine with nothing but CMake and a C++ compiler would:
# GoogleTest, Google Benchmark, Python and the picture decoders' libraries are
# hidden from CMake. The configure step must name the Debian package of each
# decoder, and the example must run in picture mode on BMP pictures alone and
# on the numbered series. Then installs that build into a prefix and runs the
# installed programs on the example; a GIF is refused with the package named.
# Fails at the first step that does not work.
#   scripts/check-bare-build.sh [SCRATCH_DIR]
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
scratch=${1:-$(mktemp -d)}
rm -rf "$scratch/source" "$scratch/prefix" "$scratch/work"
mkdir -p "$scratch/source"
(cd "$source_dir" && tar --exclude='./build' --exclude='./build-*' --exclude='./.git' -cf - .) |
  tar -xf - -C "$scratch/source"
cd "$scratch/source"
CMAKE_TOOLCHAIN_FILE="$PWD/cmake/bare-machine.cmake" cmake --workflow --preset example |
  tee "$scratch/example.txt"
for package in libpng-dev libjpeg62-turbo-dev libgif-dev libwebp-dev libstb-dev; do
  grep -q "^-- Picture decoder missing: .*Debian's $package adds it" "$scratch/example.txt" ||
    { echo "the configure step did not name $package"; exit 1; }
done
example=build/release/example
for file in BMP_DATA/TABLE.BIN BMP_DATA/BMPDATA.BIN BMP_DATA/names.txt BMP_DATA/pictures.h \
  BMP_PREVIEW/index.html numbered/BMP_DATA/TABLE.BIN numbered/BMP_DATA/BMPDATA.BIN; do
  test -s "$example/$file" || { echo "the example did not write $file"; exit 1; }
done
if ls "$example/icons" | grep -qv '\.bmp$'; then
  echo "the example gave a build that reads BMP alone other pictures: $(ls "$example/icons")"
  exit 1
fi
grep -q "$(printf '^000.BMP\txsize 16 ,ysize 16 $')" "$scratch/example.txt" ||
  { echo "the example's numbered series printed no 000.BMP line"; exit 1; }
echo "the example workflow built and ran with GoogleTest, Google Benchmark, Python and the decoders hidden"

prefix=$scratch/prefix
cmake --build build/release
cmake --install build/release --prefix "$prefix"
for file in bin/rgb565pack bin/rgb565unpack share/man/man1/rgb565pack.1 \
  share/man/man1/rgb565unpack.1 share/doc/rgb565pack/README.md share/doc/rgb565pack/LICENSE \
  share/rgb565pack/display_reader/rgb565pack_reader.h \
  share/rgb565pack/display_reader/rgb565pack_reader.c share/rgb565pack/display_reader/README.md \
  share/rgb565pack/cmake/rgb565packConfig.cmake share/rgb565pack/cmake/rgb565packConfigVersion.cmake \
  share/rgb565pack/cmake/rgb565pack.cmake share/rgb565pack/cmake/arm-none-eabi-cortex-m0.cmake \
  share/rgb565pack/display_reader/cortex_m0/startup.c share/rgb565pack/display_reader/cortex_m0/m0.ld; do
  test -f "$prefix/$file" || { echo "not installed: $file"; exit 1; }
done
# Both lists sorted bytewise, whatever the locale's collation.
installed=$(cd "$prefix" && find . -type f | LC_ALL=C sort | tr '\n' ' ')
reader=./share/rgb565pack/display_reader
adapters=$reader/examples/adapters
package=./share/rgb565pack/cmake
expected=$(printf '%s\n' ./bin/rgb565pack ./bin/rgb565unpack ./share/doc/rgb565pack/LICENSE ./share/doc/rgb565pack/README.md \
  ./share/man/man1/rgb565pack.1 ./share/man/man1/rgb565unpack.1 \
  $package/rgb565pack.cmake $package/rgb565packConfig.cmake $package/rgb565packConfigVersion.cmake \
  $package/rgb565pack_pair.c.in $package/rgb565pack_pair.h $package/arm-none-eabi-cortex-m0.cmake \
  $reader/cortex_m0/m0.ld $reader/cortex_m0/semihosting.h $reader/cortex_m0/startup.c \
  $reader/cortex_m0/vectors.S $adapters/README.md $adapters/rgb565pack_esp_lcd.c $adapters/rgb565pack_esp_lcd.h \
  $adapters/rgb565pack_lvgl.c $adapters/rgb565pack_lvgl.h $adapters/rgb565pack_tft_espi.h $adapters/rgb565pack_zephyr.c \
  $adapters/rgb565pack_zephyr.h $reader/README.md \
  $reader/examples/draw_to_ppm.c $reader/rgb565pack_reader.c $reader/rgb565pack_reader.h \
  $reader/CMakeLists.txt $reader/rgb565pack_packing.cmake $reader/idf_component.yml $reader/library.json \
  $reader/zephyr/CMakeLists.txt $reader/zephyr/Kconfig $reader/zephyr/module.yml |
  LC_ALL=C sort | tr '\n' ' ')
[ "$installed" = "$expected" ] ||
  { echo "installed more or less than expected: $installed"; exit 1; }
mkdir -p "$scratch/work/BMP_DATA"
cp -r "$example/numbered/BMP_FILE" "$example/icons" "$scratch/work/"
cd "$scratch/work"
status=0
"$prefix/bin/rgb565pack" >report.txt || status=$?
[ "$status" = 1 ] || { echo "installed rgb565pack exited $status, not 1"; exit 1; }
cmp BMP_DATA/BMPDATA.BIN "$scratch/source/$example/numbered/BMP_DATA/BMPDATA.BIN"
"$prefix/bin/rgb565unpack" --check
mkdir pictures
"$prefix/bin/rgb565pack" --quiet --output=pictures/BMP_DATA icons/
for name in TABLE.BIN BMPDATA.BIN names.txt pictures.h; do
  cmp "pictures/BMP_DATA/$name" "$scratch/source/$example/BMP_DATA/$name"
done
"$prefix/bin/rgb565unpack" --check pictures
status=0
"$prefix/bin/rgb565pack" --output=gif "$source_dir/picture_input/fixtures/gif_basic.gif" \
  2>gif.txt || status=$?
if [ "$status" != 2 ] || ! grep -q "built without giflib.*Debian's libgif-dev" gif.txt; then
  echo "a GIF given to a build without giflib: exit status $status, and"
  cat gif.txt
  exit 1
fi
[ "$("$prefix/bin/rgb565unpack" --version)" = "rgb565unpack $(sed -n 's/^project(rgb565pack VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")" ]
echo "installed into $prefix; the installed programs work"
