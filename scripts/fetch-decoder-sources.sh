#!/usr/bin/env bash
# Fetches Debian's sources of the libraries that the page decodes with, the
# same ones the command line links (libpng, libjpeg-turbo, giflib, libwebp,
# zlib), with Debian's patches applied, into DIR/libpng, DIR/libjpeg-turbo,
# DIR/giflib, DIR/libwebp and DIR/zlib, for the page's build
# (web/page_decoders.cmake). Where the machine has no deb-src entry it adds
# them for its own Debian release, with its updates and security updates, so
# that the sources are those of the libraries installed (as root; otherwise
# it says what to add and fails). Nothing is fetched again once DIR holds
# all five.
#   scripts/fetch-decoder-sources.sh DIR
set -euo pipefail
folder=${1:?usage: scripts/fetch-decoder-sources.sh DIR}
libraries=(libpng:libpng1.6 libjpeg-turbo:libjpeg-turbo giflib:giflib libwebp:libwebp zlib:zlib)
all_there=1
for library in "${libraries[@]}"; do [ -d "$folder/${library%%:*}" ] || all_there=0; done
((all_there)) && exit 0

if ! apt-get indextargets --format '$(CREATED_BY)' 2>/dev/null | grep -qx Sources; then
  if [ "$(id -u)" != 0 ]; then
    echo "apt has no source packages to fetch from: add a deb-src entry for Debian, run apt-get update, and run this again" >&2
    exit 1
  fi
  . /etc/os-release
  cat >/etc/apt/sources.list.d/rgb565pack-sources.sources <<SOURCES
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: ${VERSION_CODENAME} ${VERSION_CODENAME}-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: ${VERSION_CODENAME}-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
  apt-get update -q
fi

mkdir -p "$folder"
work=$(mktemp -d "$folder/.fetching-XXXXXX")
trap 'rm -rf "$work"' EXIT
packages=()
for library in "${libraries[@]}"; do packages+=("${library#*:}"); done
(cd "$work" && apt-get source -q "${packages[@]}")
for library in "${libraries[@]}"; do
  name=${library%%:*} package=${library#*:}
  unpacked=$(find "$work" -mindepth 1 -maxdepth 1 -type d -name "${package}-*" | head -n 1)
  [ -n "$unpacked" ] || { echo "apt-get source $package gave no folder" >&2; exit 1; }
  rm -rf "${folder:?}/$name"
  mv "$unpacked" "$folder/$name"
done
