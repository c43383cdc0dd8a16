#!/usr/bin/env bash
# Keeps the rooms as they are: each folder's sources include project headers
# only from the rooms below it, as the table says, so that no arrow points
# back up (files/ knows nothing of pictures, the page nothing of rgb565unpack).
# A test may also include the shared test helpers (testing/) and, to compare
# with them, other rooms' code, but never break the two rules that matter
# most: files/ stands alone, and web/ never reaches into unpack/.
#   scripts/check-rooms.sh
set -euo pipefail
cd "$(dirname "$0")/.."

# room: the rooms its sources may include (itself always)
allowed() {
  case "$1" in
    files) echo "" ;;
    program) echo "files display_data" ;;
    bitmap_input | display_data) echo "files" ;;
    picture_input) echo "files bitmap_input display_data" ;;
    conversion_run) echo "files program bitmap_input display_data picture_input" ;;
    unpack) echo "files program bitmap_input display_data" ;;
    web) echo "files program bitmap_input display_data picture_input" ;;
    *) echo "-" ;;  # not a room of the tool: not checked
  esac
}

failed=0
while IFS= read -r file; do
  room=${file%%/*}
  may=$(allowed "$room")
  [ "$may" = "-" ] && continue
  test_file=no
  case "$file" in *_test.cc | *_fuzzer.cc) test_file=yes ;; esac
  while IFS= read -r included; do
    to=${included%%/*}
    [ "$to" = "$room" ] && continue
    ok=no
    if [ "$test_file" = yes ]; then
      case "$room:$to" in
        files:testing) ok=yes ;;
        files:* | web:unpack) ok=no ;;
        *) ok=yes ;;
      esac
    else
      for r in $may; do [ "$r" = "$to" ] && ok=yes; done
    fi
    if [ "$ok" = no ]; then
      echo "$file includes $included: $room/ may not include from $to/"
      failed=1
    fi
  done < <(sed -n 's/^#include "\([a-z_]*\/[^"]*\)".*/\1/p' "$file")
done < <(find files program bitmap_input display_data picture_input conversion_run unpack web \
  \( -name '*.cc' -o -name '*.h' \) | sort)
[ "$failed" = 0 ] && echo "every room includes only from the rooms below it"
exit "$failed"
