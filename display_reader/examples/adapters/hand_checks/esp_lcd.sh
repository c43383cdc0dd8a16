#!/bin/bash
# Compiles rgb565pack_esp_lcd.c against the real headers of each ESP-IDF
# release given, from a git repository of ESP-IDF, on the host: the headers of
# the components below (as -isystem: ESP-IDF's own headers are not
# -Wpedantic clean), the FreeRTOS port for Linux and the ESP32-S3's soc
# headers standing for a target's, esp_idf/sdkconfig.h for the generated
# configuration, and -fsyntax-only, since the host compiler makes no Xtensa
# code. STD is the C standard (ESP-IDF builds with gnu17; default c99).
#   hand_checks/esp_lcd.sh ESP_IDF_REPO SCRATCH_DIR TAG...
set -u
repo=$1 scratch=$2; shift 2
here=$(cd "$(dirname "$0")" && pwd)
adapters=$(cd "$here/.." && pwd) reader=$(cd "$here/../../.." && pwd)
components="soc/esp32s3/include soc/include esp_lcd esp_common hal/include hal/platform_port freertos
  esp_hw_support/include esp_system/include log esp_rom/include heap/include esp_pm/include
  esp_driver_i2c/include esp_driver_spi/include esp_driver_gpio/include esp_driver_parlio/include
  driver/include driver/i2c/include driver/spi/include driver/gpio/include"
status=0
for tag in "$@"; do
  tree=$scratch/$tag paths=""
  rm -rf "$tree" && mkdir -p "$tree"
  for c in $components; do
    git -C "$repo" cat-file -e "$tag:components/$c" 2>/dev/null && paths="$paths components/$c"
  done
  git -C "$repo" archive "$tag" $paths | tar -x -C "$tree"
  includes=""
  for d in $(find "$tree/components" -type d \( -path '*/include' -o -path '*/interface' \
      -o -path '*/include/freertos' \) | grep -v -E 'test|riscv|xtensa|/private|-SMP|/include/sys'); do
    includes="$includes -isystem $d"
  done
  if gcc -std="${STD:-c99}" -Wall -Wextra -Wpedantic -Werror -fsyntax-only -I"$here/esp_idf" \
      $includes -I"$reader" -I"$adapters" "$adapters/rgb565pack_esp_lcd.c" 2>"$tree.log"; then
    echo "$tag: compiles"
  elif grep -q '#error "rgb565pack_esp_lcd needs' "$tree.log"; then
    echo "$tag: the #error"
  else
    echo "$tag: FAILS ($tree.log)"; status=1
  fi
done
exit $status
