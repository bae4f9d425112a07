#!/usr/bin/env bash
# Runs kelvra_vga headless with tests/scripts/hero_air_level1.txt: in level 1 the hero jumps from where
# it starts against the wall of the block near the start, hangs at its ledge and climbs over onto the
# block, walks off it and on into the pit, and after the continue question, answered "Yes", stands at the
# checkpoint again. The block's wall and ledge are found in the level's map (data/levels/level1): the
# first code-24 cell of the map's first columns with an empty cell on its left. The program's log holds
# no diagnostic.
#
# Frame times follow the wall clock, so the checks look for the moments in the dumps rather than at
# fixed frames. Near the start the camera stands at the map's top left: picture and map coordinates agree.
# usage: run_hero_air_level1.sh KELVRA_DATA PLAY_FRAMES_CHECK FRAME_TEXT_CHECK PROGRAM SCRIPT
set -uo pipefail
source "$(dirname "$0")/play_checks.sh" "$@"
[ -f "$(frame 950)" ] || fail "the run ended before frame 950"

# The wall: the legend's code-24 characters, and the first such cell (row by row, columns 0 to 7) whose
# left neighbour is empty.
level=$(dirname "$0")/../../data/levels/level1
walls=$(grep -o '"[^"]": { "tile": [0-9]*, "collision": 24 }' "$level/level.json" | cut -c2 | tr -d '\n')
[ -n "$walls" ] || fail "level 1's legend names no code-24 cell"
read -r face ledge < <(awk -v walls="$walls" '{
    for (c = 2; c <= 8; ++c)
      if (index(walls, substr($0, c, 1)) && substr($0, c - 1, 1) == ".") { print (c - 1) * 32, (NR - 1) * 32; exit }
  }' "$level/play.txt")
[ -n "${face:-}" ] || fail "level 1's map has no wall near the start"

first=695 last=950
mapfile -t hero < <(measure hero 0 0 640 480 $first $last)
mapfile -t opening < <(measure opening 0 452 640 24 $first $last)
# Standing, the shirt's lowest row is this far above the feet (the hero stands on the map row at y 416).
ground=394 lift=$((416 - 394))
[ "${hero[0]}" = "63 $ground" ] || problem "frame $first: the hero is not standing at its start (${hero[0]})"

# Hanging at the wall: the shirt just left of the wall's face, below the ledge, for a few frames.
hang=-1 hung=0
for ((i = 0; i < ${#hero[@]}; ++i)); do
  [ "${hero[$i]}" = none ] && continue
  x=${hero[$i]% *} y=${hero[$i]#* }
  if [ "$x" -ge $((face - 16)) ] && [ "$x" -lt "$face" ] && [ "$y" -ge "$ledge" ] && [ "$y" -le $((ledge + 40)) ]; then
    hung=$((hung + 1))
    [ $hang -lt 0 ] && hang=$i
  fi
done
[ $hang -ge 0 ] && [ $hung -ge 3 ] || problem "the hero never hung at the ledge (wall at x $face, ledge at y $ledge)"
# Then standing on the block, over the wall.
top=-1
for ((i = hang + 1; hang >= 0 && i < ${#hero[@]}; ++i)); do
  [ "${hero[$i]}" = none ] && continue
  x=${hero[$i]% *} y=${hero[$i]#* }
  if [ "$x" -ge "$face" ] && [ "$x" -lt $((face + 64)) ] && [ $((y + lift - ledge)) -ge -2 ] &&
    [ $((y + lift - ledge)) -le 2 ]; then
    top=$i
    break
  fi
done
[ $top -ge 0 ] || problem "the hero did not climb over onto the block"
# The fall into the pit, the question and the way back to the checkpoint.
[ $top -ge 0 ] && pit_fall $top
finish
