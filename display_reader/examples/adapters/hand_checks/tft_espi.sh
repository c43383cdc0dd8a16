#!/bin/bash
# Compiles rgb565pack_tft_espi.h against the real headers of each TFT_eSPI
# release given (its default User_Setup.h: ILI9341, ESP32, SPI), from a git
# repository of TFT_eSPI, with ESP-IDF v4.4.8's headers (the ESP-IDF of
# arduino-esp32 2.0) from a git repository of ESP-IDF, and arduino/ standing
# for the Arduino core and newlib. C++ as arduino-esp32 2.0 builds it
# (gnu++11) by a 32-bit compiler, as the ESP32 is one (ESP-IDF casts pointers
# to uint32_t); -fsyntax-only, since it makes no Xtensa code.
# -D_Static_assert=static_assert: Xtensa's g++ takes C's keyword in C++, the
# host's does not. EXTRA adds flags (-DTFT_PARALLEL_8_BIT: the parallel build).
#   hand_checks/tft_espi.sh TFT_ESPI_REPO ESP_IDF_REPO SCRATCH_DIR TAG...
set -u
repo=$1 idf_repo=$2 scratch=$3; shift 3
here=$(cd "$(dirname "$0")" && pwd)
adapters=$(cd "$here/.." && pwd) reader=$(cd "$here/../../.." && pwd)
idf=$scratch/esp-idf-v4.4.8
if [ ! -d "$idf" ]; then
  mkdir -p "$idf"
  git -C "$idf_repo" archive v4.4.8 components/soc/esp32/include components/soc/include \
    components/driver/include components/driver/esp32/include components/hal/include \
    components/hal/esp32/include components/hal/platform_port/include components/esp_common/include \
    components/esp_hw_support/include components/esp_system/include components/freertos \
    components/esp_rom/include components/esp_rom/esp32 components/log/include \
    components/heap/include components/xtensa/include components/xtensa/esp32/include \
    components/esp_ringbuf/include components/esp_timer/include | tar -x -C "$idf"
fi
includes="-isystem $idf/components/freertos/port/xtensa/include
  -isystem $idf/components/freertos/port/xtensa/include/freertos
  -isystem $idf/components/freertos/include/esp_additions
  -isystem $idf/components/freertos/include/esp_additions/freertos"
for d in $(find "$idf/components" -type d -path '*/include' |
    grep -v -E 'riscv|linux|test|/private|esp32s|esp32c|esp32h'); do
  includes="$includes -isystem $d"
done
echo '#include "rgb565pack_tft_espi.h"' >"$scratch/draw.cc"
status=0
for tag in "$@"; do
  rm -rf "${scratch:?}/$tag" && mkdir -p "$scratch/$tag"
  git -C "$repo" archive "$tag" | tar -x -C "$scratch/$tag"
  if i686-linux-gnu-g++ -std=gnu++11 -Wall -Wextra -Wpedantic -Werror -fsyntax-only -DESP32 \
      -DARDUINO=10819 -DDISABLE_ALL_LIBRARY_WARNINGS -D_Static_assert=static_assert ${EXTRA:-} \
      -isystem "$here/arduino" -isystem "$scratch/$tag" $includes -I"$reader" -I"$adapters" \
      "$scratch/draw.cc" 2>"$scratch/$tag.log"; then
    echo "$tag: compiles"
  elif grep -q '#error "rgb565pack_tft_espi needs' "$scratch/$tag.log"; then
    echo "$tag: the #error"
  else
    echo "$tag: FAILS ($scratch/$tag.log)"; status=1
  fi
done
exit $status
