#!/usr/bin/env bash
# Checks what `cmake --workflow --preset package` made in BUILD/packages: lintian
# -I finds no error, warning or hardening tag in the Debian package, both packages carry
# the display reader (with the Cortex-M0 start-up code), the CMake package (with
# the Cortex-M0 toolchain file) and the page, every link of the page
# leads to a file that the package holds, and the programs unpacked from the
# package (dpkg-deb -x, not an install) and from the Windows zip (run under
# Wine) convert a small series to the same bytes as the build's own rgb565pack.
# The unpacked Debian package's CMake package then builds a firmware project
# natively and for a Cortex-M0 (scripts/check-cmake-package.sh).
# A check whose tool is missing is skipped with a message.
#   scripts/check-packages.sh BUILD
set -euo pipefail
build=$(cd "$1" && pwd)
packages=$build/packages
version=$(sed -n 's/^project(rgb565pack VERSION \([0-9.]*\).*/\1/p' "$(dirname "$0")/../CMakeLists.txt")
deb=$packages/rgb565pack_${version}-1_amd64.deb
zip=$packages/rgb565pack-${version}-win64.zip
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# The reference: the example series converted by the build's own rgb565pack.
"$build/make_example" "$scratch/reference"
(cd "$scratch/reference" && "$build/rgb565pack" >report.txt) || [ $? = 1 ]

# Runs one program build on a copy of the series and compares the results.
check_programs() {
  local what=$1 pack=$2 unpack=$3
  shift 3
  local work=$scratch/work-$what status=0
  "$build/make_example" "$work"
  (cd "$work" && "$@" "$pack" >report.txt) || status=$?
  [ "$status" = 1 ] || { echo "$what: rgb565pack exited $status, not 1"; return 1; }
  cmp "$work/BMP_DATA/BMPDATA.BIN" "$scratch/reference/BMP_DATA/BMPDATA.BIN"
  cmp "$work/BMP_DATA/TABLE.BIN" "$scratch/reference/BMP_DATA/TABLE.BIN"
  (cd "$work" && "$@" "$unpack" --check >/dev/null)
  echo "$what: the programs work"
}

# Follows every link of the page as the package installs it: to a file beside
# it that the package holds (and, into a Markdown file, to one of its
# headings, as GitHub names them), or to an element of the page itself. The
# page works offline, from disk: a link out of it would be dead there.
check_page_links() {
  local what=$1 page=$2 folder link target fragment count=0 status=0
  folder=$(dirname "$page")
  while IFS= read -r link; do
    count=$((count + 1))
    target=${link%%#*}
    fragment=${link#"$target"}
    fragment=${fragment#\#}
    case "$link" in
    *:*)
      echo "$what: the page links out of itself, dead offline: $link"
      status=1
      continue
      ;;
    esac
    if [ -z "$target" ]; then
      grep -q "id=\"$fragment\"" "$page" || {
        echo "$what: the page's link $link leads to no element of it"
        status=1
      }
      continue
    fi
    if [ ! -f "$folder/$target" ]; then
      echo "$what: the page's link $link is dead: the package has no ${folder#"$scratch/"}/$target"
      status=1
      continue
    fi
    if [ -n "$fragment" ] && [[ $target == *.md ]] &&
      ! sed -n 's/^#\+ \+//p' "$folder/$target" | tr '[:upper:]' '[:lower:]' |
      sed 's/[^a-z0-9 _-]//g; s/ /-/g' | grep -qx -- "$fragment"; then
      echo "$what: the page's link $link leads to no heading of $target"
      status=1
    fi
  done < <(grep -oE '(href|src)="[^"]*"' "$page" | sed -E 's/^(href|src)="(.*)"$/\2/' | sort -u)
  [ "$status" = 0 ] && echo "$what: each of the page's $count links leads somewhere"
  return "$status"
}

test -f "$deb" || { echo "missing: $deb"; exit 1; }
test -f "$zip" || { echo "missing: $zip"; exit 1; }

if command -v lintian >/dev/null; then
  # Every tag, informational ones included. Kept, and not a fault:
  # - initial-upload-closes-no-bugs: the package is not meant for Debian's
  #   archive, so there is no ITP bug for its first changelog entry to close.
  lintian -I "$deb" | tee "$scratch/lintian.txt" || true
  if grep -E '^(E|W): ' "$scratch/lintian.txt" | grep -v 'initial-upload-closes-no-bugs' ||
    grep -E '^I: .*(hardening|unneeded-section)' "$scratch/lintian.txt"; then
    echo "lintian found errors, warnings or missing hardening in $deb"
    exit 1
  fi
  echo "lintian: no error, warning or hardening tag in $(basename "$deb")"
else
  echo "skipped: lintian is not installed"
fi

if command -v dpkg-deb >/dev/null; then
  dpkg-deb -x "$deb" "$scratch/deb"
  for file in rgb565pack_reader.h rgb565pack_reader.c README.md examples/draw_to_ppm.c \
    examples/adapters/rgb565pack_lvgl.c examples/adapters/rgb565pack_tft_espi.h \
    CMakeLists.txt rgb565pack_packing.cmake idf_component.yml library.json zephyr/module.yml zephyr/Kconfig \
    cortex_m0/vectors.S cortex_m0/startup.c cortex_m0/semihosting.h cortex_m0/m0.ld; do
    cmp "$scratch/deb/usr/share/rgb565pack/display_reader/$file" \
      "$(dirname "$0")/../display_reader/$file"
  done
  for file in rgb565packConfig.cmake rgb565pack.cmake rgb565pack_pair.c.in rgb565pack_pair.h; do
    cmp "$scratch/deb/usr/share/rgb565pack/cmake/$file" "$(dirname "$0")/../cmake/package/$file"
  done
  cmp "$scratch/deb/usr/share/rgb565pack/cmake/arm-none-eabi-cortex-m0.cmake" \
    "$(dirname "$0")/../cmake/arm-none-eabi-cortex-m0.cmake"
  grep -q "PACKAGE_VERSION \"$version\"" \
    "$scratch/deb/usr/share/rgb565pack/cmake/rgb565packConfigVersion.cmake"
  # The page, as the package build made it.
  cmp "$scratch/deb/usr/share/rgb565pack/rgb565pack.html" "$build/page/rgb565pack.html"
  check_page_links deb "$scratch/deb/usr/share/rgb565pack/rgb565pack.html"
  check_programs deb "$scratch/deb/usr/bin/rgb565pack" "$scratch/deb/usr/bin/rgb565unpack" env
  [ "$("$scratch/deb/usr/bin/rgb565unpack" --version)" = "rgb565unpack $version" ]
  "$(dirname "$0")/check-cmake-package.sh" "$scratch/deb/usr"
else
  echo "skipped: dpkg-deb is not installed"
fi

wine=/usr/lib/wine/wine64
if command -v unzip >/dev/null && [ -x "$wine" ]; then
  unzip -q "$zip" -d "$scratch/zip"
  folder=$scratch/zip/rgb565pack-${version}-win64
  for file in rgb565pack.exe rgb565unpack.exe README.md LICENSE display_reader/rgb565pack_reader.h \
    display_reader/README.md \
    display_reader/rgb565pack_reader.c display_reader/examples/draw_to_ppm.c \
    display_reader/examples/adapters/rgb565pack_lvgl.c rgb565pack.html \
    cmake/rgb565packConfig.cmake cmake/rgb565packConfigVersion.cmake cmake/rgb565pack.cmake \
    cmake/rgb565pack_pair.c.in cmake/rgb565pack_pair.h cmake/arm-none-eabi-cortex-m0.cmake \
    display_reader/cortex_m0/vectors.S display_reader/cortex_m0/startup.c \
    display_reader/cortex_m0/semihosting.h display_reader/cortex_m0/m0.ld; do
    test -f "$folder/$file" || { echo "not in the zip: $file"; exit 1; }
  done
  check_page_links zip "$folder/rgb565pack.html"
  WINEPREFIX=$scratch/wineprefix WINEDEBUG=-all "$wine" wineboot --init >/dev/null 2>&1
  check_programs zip "$folder/rgb565pack.exe" "$folder/rgb565unpack.exe" \
    env WINEPREFIX="$scratch/wineprefix" WINEDEBUG=-all "$wine"
else
  echo "skipped: unzip or Wine is not installed"
fi
