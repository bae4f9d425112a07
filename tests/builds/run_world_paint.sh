#!/usr/bin/env bash
# Runs kelvra_vga headless with tests/scripts/world_paint_level1.txt into level 1, where the hero stands
# at the start, and looks in the dumped frames for what the world painters add: the hanging chain's
# centre and side colours (chainColours row 0). The program's log holds no diagnostic, so no painter met
# data it could not draw.
# usage: run_world_paint.sh KELVRA_DATA PLAY_FRAMES_CHECK PROGRAM SCRIPT
set -uo pipefail
data_tool=$1
check=$2
program=$3
script=$4
source "$(dirname "$0")/whole_program.sh" "$data_tool"

run_scripted "$program" "$script" 120
[ -f "$(frame 770)" ] || fail "the run ended before frame 770"
problems=()
problem() { problems+=("$*"); }

# The chain hanging at map x 480 from y 224: its three lines in style 0's colours.
chain=$("$check" colours 0 0 640 480 "$(frame 730)" 0xFFAF9562 0xFF725542 0xFF887953) ||
  fail "frame 730 could not be measured"
[ "$chain" -ge 40 ] || problem "frame 730 shows no chain ($chain pixels of the chain's colours)"

diagnostics=$(logged)
[ -z "$diagnostics" ] || problem "the log holds diagnostics: $diagnostics"

[ ${#problems[@]} -eq 0 ] || fail "$(printf '%s; ' "${problems[@]}")"
echo "world paint frames ok (chain $chain pixels)"
