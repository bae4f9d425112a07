#!/usr/bin/env bash
# Builds the game in Release and starts it: ./run.sh (kelvra_vga) or ./run.sh qvga (kelvra_qvga).
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/deps.sh
variant=${1:-vga}
case "$variant" in
  vga|qvga) ;;
  *) echo "usage: ./run.sh [vga|qvga]" >&2; exit 2 ;;
esac
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELVRA_TESTS=OFF -DKELVRA_BENCH=OFF >/dev/null
cmake --build build -j "$(nproc)" --target "kelvra_$variant"
exec "./build/builds/kelvra_$variant"
