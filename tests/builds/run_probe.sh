#!/usr/bin/env bash
# Runs the script probe headless with an input script, with the turned window and with KELVRA_ROTATE=0,
# and checks that every scripted event shows in the frame after the one it is keyed to.
# usage: run_probe.sh KELVRA_DATA SCRIPT_PROBE
set -uo pipefail
data_tool=$1
probe=$2
source "$(dirname "$0")/whole_program.sh" "$data_tool"
# F1 is game key 18 (a soft key: pressed in one frame, released in the next); Return has no game key
# on this program and counts as game key 0.
cat > "$work/script.txt" <<'SCRIPT'
0 key F1 down
1 key F1 up
3 key Return down
5 key Return up
6 pointer press 100 200
8 pointer drag 120 220
9 pointer release 130 230
12 quit
SCRIPT
expected="probe frame 1: pressed 18
probe frame 2: released 18
probe frame 4: pressed 0
probe frame 6: released 0
probe frame 7: press 100,200
probe frame 9: drag 120,220
probe frame 10: release 130,230"
for rotate in 1 0; do
  rm -f "$frames"/*
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy KELVRA_HOME=$home KELVRA_FRAME_DUMP=$frames \
    KELVRA_ROTATE=$rotate KELVRA_INPUT_SCRIPT=$work/script.txt timeout 60 "$probe"
  rc=$?
  [ $rc -eq 0 ] || fail "exit code $rc (KELVRA_ROTATE=$rotate)"
  seen=$(grep "^probe frame" "$log")
  [ "$seen" = "$expected" ] || fail "KELVRA_ROTATE=$rotate: the frames saw
$seen
instead of
$expected"
  last=$(find "$frames" -name 'frame*.png' | sed 's/.*frame0*\([0-9]*\)\.png/\1/' | sort -n | tail -1)
  [ "$last" -le 13 ] || fail "frame $last dumped after a quit at frame 12"
done
echo "ok"
