#!/usr/bin/env bash
# Installs what is missing, builds the program, installs it into its program folder
# (default ~/VozazaRozazar, or --prefix DIR) and starts it from there.
set -euo pipefail
cd "$(dirname "$0")"

prefix="$HOME/VozazaRozazar"
while [ $# -gt 0 ]; do
  case "$1" in
    --prefix) prefix="$2"; shift 2 ;;
    --prefix=*) prefix="${1#--prefix=}"; shift ;;
    *) echo "usage: $0 [--prefix DIR]" >&2; exit 2 ;;
  esac
done

./scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVR_BUILD_TESTS=OFF
cmake --build build/release -j"$(nproc)"
cmake --install build/release --prefix "$prefix"
cd "$prefix"
exec ./vozaza-rozazar
