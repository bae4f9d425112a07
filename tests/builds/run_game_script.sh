#!/usr/bin/env bash
# Drives the game's MIDlet in kelvra_vga (picture turned) with a KELVRA_INPUT_SCRIPT, with the window
# turned and unturned: each event shows in the probe's log in the frame after the one it is keyed to
# (F1 as game key 18, device-screen pointer positions turned into the picture), "<N> quit" ends the run
# with exit code 0 and no dump past N + 1, and a malformed line stops start-up naming the file and line.
# usage: run_game_script.sh KELVRA_DATA PROBE
set -uo pipefail
data_tool=$1
program=$2
source "$(dirname "$0")/whole_program.sh" "$data_tool"
run() { # script, frames folder, extra environment...
  local script=$1 frames=$2
  shift 2
  mkdir -p "$frames"
  rm -f "$log"
  env SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy KELVRA_HOME=$home KELVRA_FRAME_DUMP=$frames \
    KELVRA_QUIT_AFTER_MS=30000 KELVRA_INPUT_SCRIPT=$script "$@" timeout 60 "$program" >"$work/out.txt" 2>&1
}

# A malformed line: start-up stops (exit -1) and names the file and the line.
printf '# a comment\n5 jump\n' >"$work/bad.txt"
run "$work/bad.txt" "$work/frames-bad" KELVRA_QUIT_AFTER_MS=3000
rc=$?
[ $rc -eq 255 ] || fail "a malformed script exited with $rc, not -1"
grep -q "bad.txt.*2" "$work/out.txt" "$log" 2>/dev/null || fail "the diagnostic names neither the file nor line 2"

cat >"$work/script.txt" <<'SCRIPT'
# F1 on frame 3, a tap and a drag in device-screen coordinates, quit on frame 12.
3 key F1 down
4 key F1 up
6 pointer press 100 200
7 pointer drag 110 220
8 pointer release 120 240
12 quit
SCRIPT
for rotate in 1 0; do
  frames=$work/frames-$rotate
  run "$work/script.txt" "$frames" KELVRA_ROTATE=$rotate
  rc=$?
  [ $rc -eq 0 ] || fail "KELVRA_ROTATE=$rotate: exit code $rc"
  expect() { # frame, rest of the probe line
    grep -q -x -F "probe frame $1 $2" "$log" || fail "KELVRA_ROTATE=$rotate: no 'probe frame $1 $2'"
  }
  expect 3 "key -1 press -1000,-1000 drag -1000,-1000 release -1000,-1000"
  expect 4 "key 18 press -1000,-1000 drag -1000,-1000 release -1000,-1000"
  # Device (x, y) is picture (y, 479 - x).
  expect 7 "key -1 press 200,379 drag 200,379 release -1000,-1000"
  # Outside the play state every press lasts one frame: the hidden corner count takes it.
  expect 8 "key -1 press -1000,-1000 drag 220,369 release -1000,-1000"
  expect 9 "key -1 press -1000,-1000 drag -1000,-1000 release 240,359"
  last=$(ls "$frames" | sort | tail -1)
  [ -n "$last" ] || fail "KELVRA_ROTATE=$rotate: no frames dumped"
  n=$((10#$(echo "$last" | tr -dc 0-9)))
  [ "$n" -le 13 ] || fail "KELVRA_ROTATE=$rotate: dump $n after quitting on frame 12"
done
echo "ok"
