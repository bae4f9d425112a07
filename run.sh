#!/usr/bin/env bash
# Builds the game in Release and starts it: ./run.sh (kelvra_vga) or ./run.sh qvga (kelvra_qvga).
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/deps.sh game
variant=${1:-vga}
case "$variant" in
  vga|qvga) ;;
  *) echo "usage: ./run.sh [vga|qvga]" >&2; exit 2 ;;
esac
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELVRA_TESTS=OFF -DKELVRA_BENCH=OFF >/dev/null
cmake --build build -j "$(nproc)" --target "kelvra_$variant" kelvra-data
# The program's data folder; only data.bar is replaced there, saved records stay.
if [ -n "${KELVRA_HOME:-}" ]; then
  data_root=$KELVRA_HOME
elif [[ "${XDG_DATA_HOME:-}" == /* ]]; then
  data_root=$XDG_DATA_HOME
else
  data_root=$HOME/.local/share
fi
./build/tools/kelvra-data --variant "$variant" "$data_root/quellmar/kelvra" >/dev/null
exec "./build/builds/kelvra_$variant"
