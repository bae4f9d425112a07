#!/usr/bin/env bash
# Runs a program headless over a fresh data set with frame dumps, and checks every dumped frame against
# the scene's pictures rebuilt from the data sources.
# usage: run_scene.sh KELVRA_DATA SCENE_FRAMES_CHECK DATA_SOURCES PROGRAM VIEW_WIDTH VIEW_HEIGHT
set -uo pipefail
data_tool=$1
check=$2
sources=$3
program=$4
source "$(dirname "$0")/whole_program.sh" "$data_tool"
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy KELVRA_HOME=$home KELVRA_FRAME_DUMP=$frames \
  KELVRA_QUIT_AFTER_MS=3000 timeout 60 "$program"
rc=$?
[ $rc -eq 0 ] || fail "exit code $rc"
grep -q "Scene:" "$log" && fail "the scene did not load"
"$check" "$sources" "$frames" "$5" "$6" || fail "the dumped frames are not the scene's"
echo "ok"
