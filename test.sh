#!/usr/bin/env bash
# Builds and runs every test. On a Debian machine, as root, it first installs
# whatever the build and the tests need that is missing.
set -euo pipefail
cd "$(dirname "$0")"

needed=(cmake g++ libgtest-dev g++-mingw-w64-x86-64 wine64)
missing=()
for package in "${needed[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
    missing+=("$package")
done
if ((${#missing[@]})); then
  if [ "$(id -u)" != 0 ] || ! command -v apt-get >/dev/null; then
    echo "test.sh: please install: ${missing[*]}" >&2
    exit 1
  fi
  apt-get update -q
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}"
fi

cmake --workflow --preset test
