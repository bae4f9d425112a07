#!/usr/bin/env bash
# Runs the game's MIDlet headless in both programs over a fresh data set: it starts, the probe for
# state 1 logs a frame per update with no key and no pointer, frames are dumped, and the quit timer
# ends the run with exit code 0.
# usage: run_game_probe.sh KELVRA_DATA PROBE
set -uo pipefail
data_tool=$1
program=$2
source "$(dirname "$0")/whole_program.sh" "$data_tool"

for variant in vga qvga; do
  frames=$work/frames-$variant
  mkdir -p "$frames"
  rm -f "$log"
  # Each program reads its own data set.
  "$data_tool" --variant "$variant" "$home/quellmar/kelvra" >/dev/null || fail "kelvra-data could not build the $variant set"
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy KELVRA_HOME=$home KELVRA_FRAME_DUMP=$frames \
    KELVRA_QUIT_AFTER_MS=2000 timeout 60 "$program" $([ $variant = qvga ] && echo qvga) > "$work/out.txt"
  rc=$?
  [ $rc -eq 0 ] || fail "$variant: exit code $rc"
  # kelvra_qvga keeps its output on standard output.
  lines=$log
  [ $variant = qvga ] && lines=$work/out.txt
  count=$(grep -c '^probe frame [0-9]* key -1 press -1000,-1000 drag -1000,-1000 release -1000,-1000$' "$lines")
  [ "$count" -gt 5 ] || fail "$variant: only $count probe lines"
  last=$(ls "$frames" | sort | tail -1)
  [ -n "$last" ] || fail "$variant: no frames dumped"
  echo "$variant: $count probe lines, last dump $last"
done
echo "ok"
