#!/usr/bin/env bash
# Runs kelvra_vga headless over a fresh data set from start-up past the title and checks the dumped
# frames: the logo, the two splash screens, the loading bar and the title stand-in, in that order.
# usage: run_boot.sh KELVRA_DATA BOOT_FRAMES_CHECK PROGRAM
set -uo pipefail
data_tool=$1
check=$2
program=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
home=$work/home
frames=$work/frames
mkdir -p "$home" "$frames"
log=$home/quellmar/kelvra/log.txt
fail() { echo "FAIL: $*"; [ -f "$log" ] && cat "$log"; exit 1; }

"$data_tool" "$home/quellmar/kelvra" >/dev/null || fail "kelvra-data could not build the data set"
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy KELVRA_HOME=$home KELVRA_FRAME_DUMP=$frames \
  KELVRA_QUIT_AFTER_MS=13000 timeout 90 "$program"
rc=$?
[ $rc -eq 0 ] || fail "exit code $rc"
"$check" "$frames" || fail "the dumped frames do not show the start-up screens in order"
echo "ok"
