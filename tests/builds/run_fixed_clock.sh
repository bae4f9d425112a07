#!/usr/bin/env bash
# Runs kelvra_vga headless twice, side by side, with one script and the fixed game clock
# (KELVRA_FRAME_MS=40): the two runs must dump the same frames, picture for picture, however the machine's
# load falls on them. The script plays (jumps, a climb, a fall with the continue question), so the frames
# it compares move.
# usage: run_fixed_clock.sh KELVRA_DATA PROGRAM SCRIPT LAST_FRAME
set -uo pipefail
source "$(dirname "$0")/whole_program.sh" "$1" "$2"
program=$2 script=$3 last=$4
one_run() { # folder
  mkdir -p "$1/frames"
  cp -r "$home" "$1/home"
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy KELVRA_HOME=$1/home KELVRA_FRAME_DUMP=$1/frames \
    KELVRA_INPUT_SCRIPT=$script KELVRA_FRAME_MS=40 timeout 240 "$program"
  echo $? > "$1/rc"
}
one_run "$work/a" & one_run "$work/b" & wait
for run in a b; do
  rc=$(cat "$work/$run/rc")
  log=$work/$run/home/quellmar/kelvra/log.txt
  [ "$rc" = 0 ] || fail "run $run: exit code $rc"
  printf -v name 'frame%06d.png' "$last"
  [ -f "$work/$run/frames/$name" ] || fail "run $run ended before frame $last"
  ! grep -q 'not dispatched' "$log" || fail "run $run: a frame went on without its scripted events"
done
count_a=$(ls "$work/a/frames" | wc -l) count_b=$(ls "$work/b/frames" | wc -l)
[ "$count_a" = "$count_b" ] || fail "the runs dumped $count_a and $count_b frames"
for file in "$work/a/frames"/*.png; do
  cmp -s "$file" "$work/b/frames/${file##*/}" || fail "the runs differ first in ${file##*/}"
done
printf -v early 'frame%06d.png' $((last - 200))
printf -v late 'frame%06d.png' $((last - 100))
! cmp -s "$work/a/frames/$early" "$work/a/frames/$late" || fail "$early and $late are the same picture"
echo "ok: $count_a frames alike"
