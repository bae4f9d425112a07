#!/usr/bin/env bash
# Runs kelvra_vga headless with tests/scripts/gap_kill_level1.txt: in level 1 the hero falls into the pit
# and is back at the checkpoint after the continue question, jumps the pit onto the platform beyond it,
# walks off its end onto the gap's near edge and drops into the gap. The kill zone at the gap's bottom
# defeats it at once: the scene darkens for the continue question within a few frames of the drop (a
# hero that was not defeated there would stand on the gap's falling platform for over a second first).
# After "Yes" it stands at the checkpoint as after the first restart. The program's log holds no
# diagnostic.
#
# The hero is found by its shirt (the "hero" measure: its x and its lowest row). The run is on the fixed
# game clock (40 ms a frame), so the drop starts at frame 1060 in every run.
# usage: run_gap_kill_level1.sh KELVRA_DATA PLAY_FRAMES_CHECK FRAME_TEXT_CHECK PROGRAM SCRIPT
set -uo pipefail
frame_ms=40
source "$(dirname "$0")/play_checks.sh" "$@"
[ -f "$(frame 1259)" ] || fail "the run ended before frame 1259"
bright() { "$check" brightness 0 0 640 480 "$(frame "$1")" || fail "frame $1 could not be measured"; }
shirt() { "$check" hero 0 0 640 480 "$(frame "$1")" || fail "frame $1 could not be measured"; }

# Back at the checkpoint after the pit, before the jump: where a restart puts the hero.
checkpoint=$(shirt 899)
[ "$checkpoint" != none ] || problem "frame 899 shows no hero at the checkpoint"
# Hanging at the gap's edge before the drop, above the ground's level.
edge=$(shirt 1059)
[ "$edge" != none ] && [ "${edge#* }" -lt "${checkpoint#* }" ] ||
  problem "frame 1059 does not show the hero above the ground at the gap's edge ($edge)"

# The drop: the defeat darkens the scene within 12 frames.
level=$(bright 1059)
dark=-1
for ((n = 1060; n <= 1100; ++n)); do
  if [ "$(bright $n)" -le $((level - 40)) ]; then dark=$n; break; fi
done
[ $dark -ge 1060 ] && [ $dark -le 1072 ] ||
  problem "the scene does not darken for the defeat within 12 frames of the drop (frame $dark)"

# After "Yes": the hero stands at the checkpoint again, as after the first restart.
back=-1
for ((n = 1142; n <= 1200; ++n)); do
  [ "$(shirt $n)" = "$checkpoint" ] && { back=$n; break; }
done
[ $back -ge 0 ] || problem "the hero is not back at the checkpoint ($checkpoint) after the second restart"
[ $back -lt 0 ] || [ "$(shirt 1259)" = "$checkpoint" ] || problem "the hero does not stay at the checkpoint"
finish
