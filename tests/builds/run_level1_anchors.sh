#!/usr/bin/env bash
# Runs kelvra_vga headless with tests/scripts/level1_anchors.txt: level 1's intro glides the camera to
# the exit, where the view rests at the map's right end for a while. There the ready anchor (x 1456,
# y 256 in data/levels/level1/level.json, so picture (176, 256) with the view at x 1280) pulses its cyan
# ring with radius 8, 8, 7, 7, 6, 6, 5, 5, ... frame by frame, the active anchor shows its orange
# animation and the launchers, which have fired once by then, show their purple rings at their reach.
# The program's log holds no diagnostic.
# usage: run_level1_anchors.sh KELVRA_DATA PLAY_FRAMES_CHECK PROGRAM SCRIPT
set -uo pipefail
data_tool=$1
check=$2
program=$3
script=$4
source "$(dirname "$0")/whole_program.sh" "$data_tool"

run_scripted "$program" "$script" 180
[ -f "$(frame 810)" ] || fail "the run ended before frame 810"
diagnostics=$(logged)
[ -z "$diagnostics" ] || fail "the log holds diagnostics: $diagnostics"

# The ring's box in every frame from 690 on: "left top width height" or "none". The ring is a circle of
# radius r drawn on the square of side 2r, so its box is 2r + 1 wide and high.
first=690 last=810
names=()
for ((n = first; n <= last; ++n)); do names+=("$(frame "$n")"); done
mapfile -t ring < <("$check" extent 0 0 640 480 0xFF00F3FF "${names[@]}") || fail "the frames could not be measured"

# The frames where the ring sits whole around the anchor's point, as radii; the longest run of them.
best_start=-1 best_len=0 start=-1 len=0
radius=()
for i in "${!ring[@]}"; do
  read -r x y w h <<<"${ring[$i]}"
  r=-1
  if [ "$x" != none ] && [ "$w" = "$h" ] && [ $((x + w / 2)) -eq 176 ] && [ $((y + h / 2)) -eq 256 ]; then
    r=$(((w - 1) / 2))
  fi
  radius[$i]=$r
  if [ $r -ge 0 ]; then
    [ $start -lt 0 ] && start=$i len=0
    len=$((len + 1))
    if [ $len -gt $best_len ]; then best_start=$start best_len=$len; fi
  else
    start=-1
  fi
done
[ $best_len -ge 16 ] || fail "the ready anchor's ring showed whole in only $best_len frames in a row"

# The radii follow 8 - ((frame / 2) & 3) for one phase of the frame count.
sequence=""
for ((i = best_start; i < best_start + best_len; ++i)); do sequence+="${radius[$i]} "; done
matched=0
for phase in 0 1 2 3 4 5 6 7; do
  ok=1
  for ((i = 0; i < best_len; ++i)); do
    [ "${radius[$((best_start + i))]}" -eq $((8 - (((phase + i) / 2) & 3))) ] || { ok=0; break; }
  done
  [ $ok -eq 1 ] && matched=1
done
[ $matched -eq 1 ] || fail "the ring's radii from frame $((first + best_start)) are $sequence, not 8 8 7 7 6 6 5 5 ..."

# In the middle of that run: the active anchor's animation and the launchers' rings.
middle=$(frame $((first + best_start + best_len / 2)))
active=$("$check" colours 0 0 640 480 "$middle" 0xFFE06020) || fail "$middle could not be measured"
[ "$active" -gt 0 ] || fail "the active anchor does not show in $middle"
launchers=$("$check" colours 0 0 640 480 "$middle" 0xFFA040D0) || fail "$middle could not be measured"
[ "$launchers" -ge 100 ] || fail "the launchers show no ring at their reach in $middle ($launchers pixels)"
echo "PASS: the ring's radii are $sequence"
