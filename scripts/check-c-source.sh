#!/usr/bin/env bash
# Compiles a C file that rgb565pack --c-source wrote with every compiler here
# that firmware builds use, as C99 and as C++, warnings as errors: gcc, g++,
# clang, clang++, arm-none-eabi-gcc and -g++ (AVR's compiler takes it in the
# Arduino run, display_reader/arduino/). A compiler that is missing is said and
# skipped; exits 77 when none is here.
#   scripts/check-c-source.sh FILE.c
set -euo pipefail
file=$(realpath "$1")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
ran=0 failed=0
check() {  # COMPILER LANGUAGE STANDARD [FLAGS...]
  local compiler=$1 language=$2 standard=$3
  shift 3
  if ! command -v "$compiler" >/dev/null; then
    echo "skipped $compiler: not installed"
    return
  fi
  ran=$((ran + 1))
  if "$compiler" -x "$language" -std="$standard" -Wall -Wextra -Wpedantic -Werror "$@" \
      -c "$file" -o "$scratch/out.o"; then
    echo "ok $compiler -std=$standard $*"
  else
    echo "FAILED $compiler -std=$standard $*"
    failed=1
  fi
}
check gcc c c99 -O2
check g++ c++ c++11 -O2
check clang c c99 -O2
check clang++ c++ c++17 -O2
check arm-none-eabi-gcc c c99 -mcpu=cortex-m0 -mthumb -Os
check arm-none-eabi-g++ c++ c++11 -mcpu=cortex-m4 -mthumb -Os
[ "$ran" -eq 0 ] && exit 77
exit "$failed"
