#!/usr/bin/env bash
# Runs a program headless over a fresh data set with an input script: a scripted quit ends the run with
# exit code 0 and no frame dumped past the frame after it; a malformed script stops start-up naming its
# line; the boot-and-quit script (the soft keys through the splash into the front end) ends at its quit
# with the MIDlet closed and no diagnostic.
# usage: run_script.sh KELVRA_DATA PROGRAM BOOT_AND_QUIT_SCRIPT
set -uo pipefail
data_tool=$1
program=$2
boot_script=$3
source "$(dirname "$0")/whole_program.sh" "$data_tool" "$program"

# 1. Keys and the stylus on the way, then quit at frame 12: frames up to 13 at most are dumped.
cat > "$work/quit.txt" <<'SCRIPT'
# keys by their desktop names, points on the device screen
0 key F1 down
1 key F1 up
2 pointer press 100 200
3 pointer drag 110 210
4 pointer release 110 210
12 quit
SCRIPT
for rotate in 1 0; do
  rm -f "$frames"/*
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy KELVRA_HOME=$home KELVRA_FRAME_DUMP=$frames \
    KELVRA_ROTATE=$rotate KELVRA_INPUT_SCRIPT=$work/quit.txt timeout 60 "$program"
  rc=$?
  [ $rc -eq 0 ] || fail "exit code $rc with the quit script (KELVRA_ROTATE=$rotate)"
  [ -f "$frames/frame000012.png" ] || fail "frame 12 was not dumped before the scripted quit"
  last=$(find "$frames" -name 'frame*.png' | sed 's/.*frame0*\([0-9]*\)\.png/\1/' | sort -n | tail -1)
  [ "$last" -le 13 ] || fail "frame $last dumped after a quit at frame 12"
done

# 2. A malformed line stops start-up, naming the file and the line.
printf '0 key F1 down\n# fine so far\n3 pointer press 1\n' > "$work/bad.txt"
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy KELVRA_HOME=$home KELVRA_INPUT_SCRIPT=$work/bad.txt \
  timeout 60 "$program" 2> "$work/stderr.txt"
rc=$?
[ $rc -ne 0 ] || fail "a malformed script did not stop start-up"
[ $rc -ne 124 ] || fail "a malformed script hung"
grep -q -F "$work/bad.txt:3:" "$work/stderr.txt" || { cat "$work/stderr.txt"; fail "the error does not name line 3"; }
grep -q -F "Application::startApp" "$log" && fail "the runtime started despite the malformed script"

# 3. The boot-and-quit script on the fixed game clock: the splash, the first screens, the quit at frame
# 450. kelvra_qvga keeps its lines on standard output; its one expected warning is no diagnostic.
rm -f "$frames"/* "$log"
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy KELVRA_HOME=$home KELVRA_FRAME_DUMP=$frames KELVRA_FRAME_MS=40 \
  KELVRA_INPUT_SCRIPT=$boot_script timeout 120 "$program" > "$work/out.txt"
rc=$?
case "$(basename "$program")" in kelvra_qvga*) log=$work/out.txt ;; esac
[ $rc -eq 0 ] || fail "exit code $rc with the boot-and-quit script"
[ -f "$frames/frame000450.png" ] || fail "frame 450 was not dumped before the scripted quit"
last=$(find "$frames" -name 'frame*.png' | sed 's/.*frame0*\([0-9]*\)\.png/\1/' | sort -n | tail -1)
[ "$last" -le 451 ] || fail "frame $last dumped after a quit at frame 450"
for text in "Application::startApp" "Application::close" "Application::destoryMIDlet"; do
  grep -q -x -F "$text" "$log" || fail "the boot-and-quit run logged no '$text'"
done
diagnostics=$(logged | grep -v -x -F "WARNING: multithread not supported")
[ -z "$diagnostics" ] || fail "the boot-and-quit run logged diagnostics: $diagnostics"
echo "ok"
