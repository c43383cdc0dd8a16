#!/usr/bin/env bash
# Assembles the Arduino library from display_reader/, so that the tree holds
# one copy of the reader: OUT/rgb565pack/ with library.properties, src/ (the
# reader and the TFT_eSPI adapter's header; Arduino compiles every file under
# src/) and examples/DrawFromFlash/, whose pictures.c and pictures.h rgb565pack
# packs here from PICTURE... (--c-source). Zip OUT/rgb565pack for the IDE's
# "Add .ZIP Library", or copy it into the sketchbook's libraries/ folder.
#   assemble.sh OUT VERSION RGB565PACK PICTURE|FOLDER...
set -euo pipefail
out=$(realpath -m "$1") version=$2 rgb565pack=$(realpath "$3")
shift 3
here=$(cd "$(dirname "$0")" && pwd)
reader=$here/..
library=$out/rgb565pack
rm -rf "$library" "$out/pair"
mkdir -p "$library/src" "$library/examples/DrawFromFlash" "$out/pair"
sed "s/@PROJECT_VERSION@/$version/" "$here/library.properties.in" >"$library/library.properties"
cp "$reader/rgb565pack_reader.c" "$reader/rgb565pack_reader.h" \
  "$reader/examples/adapters/rgb565pack_tft_espi.h" "$library/src/"
cp "$here/examples/DrawFromFlash/DrawFromFlash.ino" "$library/examples/DrawFromFlash/"
# The pair beside the library (the host's copy, for checking), its C file and
# pictures.h in the example.
"$rgb565pack" -q -o "$out/pair" --c-source pictures.c "$@"
cp "$out/pair/pictures.c" "$out/pair/pictures.h" "$library/examples/DrawFromFlash/"
