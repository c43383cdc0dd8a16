#!/bin/bash
# Compiles rgb565pack_lvgl.c against the real headers of each LVGL release
# given, from a git repository of LVGL; LVGL 8 also with LV_COLOR_16_SWAP 1,
# and its #error against LV_COLOR_DEPTH 32. Prints a line a release; exits 1 when one fails.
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
    if compile "$tag" "$scratch/swap"; then
      echo "$tag, LV_COLOR_16_SWAP 1: compiles"
    else
      echo "$tag, LV_COLOR_16_SWAP 1: FAILS"; status=1
    fi
    if compile "$tag" "$scratch/depth" 2>&1 | grep -q '#error "rgb565pack_lvgl needs'; then
      echo "$tag, LV_COLOR_DEPTH 32: the #error"
    else
      echo "$tag, LV_COLOR_DEPTH 32: NO #error"; status=1
    fi
  esac
done
exit $status
