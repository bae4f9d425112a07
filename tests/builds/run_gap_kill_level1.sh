#!/usr/bin/env bash
# Runs kelvra_vga headless with tests/scripts/gap_kill_level1.txt: in level 1 the hero falls into the pit
# and is back at the checkpoint after the continue question, jumps the pit onto the platform beyond it,
# walks off its end, catches the gap's far edge and lets go. The sinking platform below catches it: it
# stands there, not defeated, although letting go drops it past the platform's top at once. It walks left
# over the kill zone at the gap's bottom and sinks with the platform; the zone defeats it while it is
# still in sight (a hero falling out of the map leaves the picture first): the scene darkens for the
# continue question. After "Yes" it stands at the checkpoint as after the first restart. The program's
# log holds no diagnostic.
#
# The hero is found by its shirt (the "hero" measure: its x and its lowest row). The run is on the fixed
# game clock (40 ms a frame), so the drop comes at frame 1060 in every run.
# usage: run_gap_kill_level1.sh KELVRA_DATA PLAY_FRAMES_CHECK FRAME_TEXT_CHECK PROGRAM SCRIPT
set -uo pipefail
frame_ms=40
source "$(dirname "$0")/play_checks.sh" "$@"
[ -f "$(frame 1309)" ] || fail "the run ended before frame 1309"
bright() { "$check" brightness 0 0 640 480 "$(frame "$1")" || fail "frame $1 could not be measured"; }
shirt() { "$check" hero 0 0 640 480 "$(frame "$1")" || fail "frame $1 could not be measured"; }

# Back at the checkpoint after the pit, before the jump: where a restart puts the hero.
checkpoint=$(shirt 899)
[ "$checkpoint" != none ] || problem "frame 899 shows no hero at the checkpoint"
ground=${checkpoint#* }
# Hanging at the gap's edge before the drop, above the ground's level.
edge=$(shirt 1059)
[ "$edge" != none ] && [ "${edge#* }" -lt "$ground" ] ||
  problem "frame 1059 does not show the hero above the ground at the gap's edge ($edge)"

# Caught: from two frames after the drop to frame 1086 it stands on the platform at the ground's level,
# the scene as bright as before.
level=$(bright 1059)
for ((n = 1062; n <= 1086; n += 2)); do
  s=$(shirt $n)
  if [ "$s" = none ] || [ "${s#* }" -lt $((ground - 4)) ] || [ "${s#* }" -gt $((ground + 10)) ] ||
    [ "$(bright $n)" -le $((level - 40)) ]; then
    problem "frame $n: the hero does not stand on the gap's platform after letting go ($s)"
    break
  fi
done

# Sunk into the zone: the scene darkens for the defeat, and the frame before shows the hero still in
# sight, lower than on the platform.
dark=-1
for ((n = 1088; n <= 1140; ++n)); do
  if [ "$(bright $n)" -le $((level - 40)) ]; then dark=$n; break; fi
done
if [ $dark -lt 0 ]; then
  problem "the scene does not darken for a defeat after the platform sinks"
else
  s=$(shirt $((dark - 1)))
  [ "$s" != none ] && [ "${s#* }" -gt $((ground + 10)) ] ||
    problem "frame $((dark - 1)): the hero is not in sight below the platform's top before the defeat ($s)"
fi

# After "Yes": the hero stands at the checkpoint again, as after the first restart.
back=-1
for ((n = 1192; n <= 1250; ++n)); do
  [ "$(shirt $n)" = "$checkpoint" ] && { back=$n; break; }
done
[ $back -ge 0 ] || problem "the hero is not back at the checkpoint ($checkpoint) after the second restart"
[ $back -lt 0 ] || [ "$(shirt 1309)" = "$checkpoint" ] || problem "the hero does not stay at the checkpoint"
finish
