#!/bin/bash
# Compiles rgb565pack_lvgl.c against the real headers of each LVGL release
# given, from a git repository of LVGL, and LVGL 8's #errors against a wrong
# lv_conf.h. Prints a line a release; exits 1 when one fails.
#   hand_checks/lvgl.sh LVGL_REPO SCRATCH_DIR TAG...
set -u
repo=$1 scratch=$2; shift 2
adapters=$(cd "$(dirname "$0")/.." && pwd) reader=$(cd "$(dirname "$0")/../../.." && pwd)
status=0
mkdir -p "$scratch/good" "$scratch/depth" "$scratch/swap"
conf='#ifndef LV_CONF_H\n#define LV_CONF_H\n#define LV_COLOR_DEPTH %s\n#define LV_COLOR_16_SWAP %s\n#endif\n'
printf "$conf" 16 0 >"$scratch/good/lv_conf.h"
printf "$conf" 32 0 >"$scratch/depth/lv_conf.h"
printf "$conf" 16 1 >"$scratch/swap/lv_conf.h"
compile() { # TAG CONF_DIR
  gcc -std=c99 -Wall -Wextra -Wpedantic -Werror -c -DLV_CONF_INCLUDE_SIMPLE -I"$2" \
    -I"$scratch/$1" -I"$reader" -I"$adapters" "$adapters/rgb565pack_lvgl.c" -o /dev/null
}
for tag in "$@"; do
  rm -rf "${scratch:?}/$tag" && mkdir -p "$scratch/$tag"
  git -C "$repo" archive "$tag" src $(git -C "$repo" ls-tree --name-only "$tag" |
    grep -E '^(lvgl\.h|lv_version\.h|lvgl_private\.h)$') | tar -x -C "$scratch/$tag"
  if compile "$tag" "$scratch/good"; then echo "$tag: compiles"; else echo "$tag: FAILS"; status=1; fi
  case $tag in v8.*)
    for bad in depth swap; do
      if compile "$tag" "$scratch/$bad" 2>&1 | grep -q '#error "rgb565pack_lvgl needs'; then
        echo "$tag, $bad wrong: the #error"
      else
        echo "$tag, $bad wrong: NO #error"; status=1
      fi
    done
  esac
done
exit $status
