#!/usr/bin/env bash
# Runs kelvra_vga headless with tests/scripts/goal_hold_level1.txt: in level 1 the hero walks left from its
# start onto the goal (a kind-20 trigger at the map's left edge) and holds the action button there. The
# dumps show the goal's pad before the hero reaches it and no progress step; while the action is held,
# the steps of the hold (the marker's progress squares, data/levels/marker_sheet.json) appear and grow;
# then the goal is reached: the scene turns white (the whole picture far brighter than the level). The
# program's log holds no diagnostic.
#
# The run is on the fixed game clock (40 ms a frame): a step of the hold takes 200 ms (5 frames) and the
# marker's five steps make the goal, so it is reached some 25 frames after the press at frame 720; the
# checks look for the moments with margins.
# usage: run_goal_hold_level1.sh KELVRA_DATA PLAY_FRAMES_CHECK FRAME_TEXT_CHECK PROGRAM SCRIPT
set -uo pipefail
frame_ms=40
source "$(dirname "$0")/play_checks.sh" "$@"
[ -f "$(frame 859)" ] || fail "the run ended before frame 859"

# The goal stands on the ground at the picture's left edge (the view is at the map's start).
goal="0 330 60 100"
pad=0xFFF060A0 step=0xFFFF2060
pixels() { "$check" colours $goal "$(frame "$1")" "${@:2}" || fail "frame $1 could not be measured"; }
bright() { "$check" brightness 0 0 640 480 "$(frame "$1")" || fail "frame $1 could not be measured"; }

# Before the hero walks: the pad shows, unlit, without a step.
[ "$(pixels 698 $pad)" -ge 100 ] || problem "frame 698 shows no goal pad"
[ "$(pixels 698 $step)" -eq 0 ] || problem "frame 698 shows a hold step before any hold"
level=$(bright 698)
# Standing on the goal before the press: still no step.
[ "$(pixels 718 $step)" -eq 0 ] || problem "frame 718 shows a hold step before the action is pressed"

# Held: the steps appear within 10 frames of the press, and grow before the goal is reached.
appeared=-1 most=0 reached=-1
for ((n = 720; n <= 800; ++n)); do
  s=$(pixels $n $step)
  [ $appeared -lt 0 ] && [ "$s" -gt 0 ] && appeared=$n
  [ "$s" -gt $most ] && most=$s
  if [ "$(bright $n)" -ge $((level + 40)) ]; then reached=$n; break; fi
done
[ $appeared -ge 0 ] && [ $appeared -le 730 ] || problem "no hold step shows within 10 frames of the press (frame $appeared)"
[ $appeared -lt 0 ] || [ "$most" -gt "$(pixels $appeared $step)" ] ||
  problem "the hold steps do not grow (first $(pixels $appeared $step) pixels, at most $most)"
# Reached after the five steps (25 frames of 40 ms), not at once.
[ $reached -ge 740 ] && [ $reached -le 760 ] ||
  problem "the goal is not reached some 25 frames after the press (the white fade at frame $reached)"
if [ $reached -ge 0 ]; then
  # The white: near full brightness soon after.
  top=0
  for ((n = reached; n <= reached + 30; ++n)); do b=$(bright $n); [ "$b" -gt $top ] && top=$b; done
  [ $top -ge 240 ] || problem "the scene does not turn white after the goal (at most $top)"
fi
finish
