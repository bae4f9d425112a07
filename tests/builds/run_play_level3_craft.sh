#!/usr/bin/env bash
# Runs kelvra_vga headless with tests/scripts/play_level3_craft.txt: into level 3 as play_level3 goes,
# then the craft flies the whole shaft, firing by itself (the intro's "Yes"): the dumps show the craft at
# its start, its bolts above it, a drone brought down in a burst, the charge text as the craft leaves at
# the top, and the level's results. The program's log holds only the finale's event line.
# usage: run_play_level3_craft.sh KELVRA_DATA PLAY_FRAMES_CHECK FRAME_TEXT_CHECK PROGRAM SCRIPT
set -uo pipefail
data_tool=$1
check=$2
text_check=$3
program=$4
script=$5
source "$(dirname "$0")/whole_program.sh" "$data_tool"

run_scripted "$program" "$script" 260
last=1990
[ -f "$(frame $last)" ] || fail "the run ended before frame $last"
problems=()
problem() { problems+=("$*"); }
measure() { "$check" "$@" || fail "frames could not be measured: $*"; }
text() { "$text_check" "$(frame "$1")" "${@:2}" || fail "frame $1 could not be checked"; }
# The first frame from FIRST on for which the command (given the frame's dump) prints a number above 0.
first_frame() { # first command...
  local n
  for ((n = $1; n <= last; ++n)); do
    local v
    v=$("${@:2}" "$(frame "$n")" | head -1)
    [ "${v%% *}" != none ] && [ "${v%% *}" -gt 0 ] 2>/dev/null && { echo "$n"; return; }
  done
  echo 0
}
