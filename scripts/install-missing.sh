#!/usr/bin/env bash
# Installs with apt-get those of the named Debian packages that are missing.
# A package of another architecture (libpng-dev:arm64, for a cross-built leg)
# has its architecture added to dpkg first. Needs root; otherwise it names
# what to install and fails.
#   scripts/install-missing.sh PACKAGE[:ARCH]...
set -euo pipefail
missing=()
for package in "$@"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
    missing+=("$package")
done
((${#missing[@]})) || exit 0
if [ "$(id -u)" != 0 ] || ! command -v apt-get >/dev/null; then
  echo "please install: ${missing[*]}" >&2
  exit 1
fi
native=$(dpkg --print-architecture)
for package in "${missing[@]}"; do
  case "$package" in
    *:*)
      architecture=${package##*:}
      if [ "$architecture" != "$native" ] &&
        ! dpkg --print-foreign-architectures | grep -qx "$architecture"; then
        dpkg --add-architecture "$architecture"
      fi
      ;;
  esac
done
apt-get update -q
DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}"
