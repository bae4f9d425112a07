#!/usr/bin/env bash
# Runs kelvra_vga headless with tests/scripts/hero_water_level1.txt on the fixed game clock: in level 1 the
# hero climbs the exit block's face onto its left rim, walks off the rim into the basin and sinks out of
# sight under the water; held by the bounds zone it swims up-left to the basin's top left corner, and a
# one-frame touch there jumps it out to the left, over the rim, onto the platform before the block, where
# it stands facing left. The program's log holds no diagnostic.
#
# Out of the water the hero is found by its sheet's pixels (data/levels/hero_sheet.json, as in
# run_hero_ground_level1.sh); in the water, which is painted over it, by its tinted body colour within the
# basin. At the exit the view is held at the level's right end, so picture y is the level's y: the rim's
# top is at 192, the platform's at 256; the basin is picture x 416 to 544.
# usage: run_hero_water_level1.sh KELVRA_DATA PLAY_FRAMES_CHECK FRAME_TEXT_CHECK PROGRAM SCRIPT
set -uo pipefail
frame_ms=64
source "$(dirname "$0")/play_checks.sh" "$@"
[ -f "$(frame 1300)" ] || fail "the run ended before frame 1300"

levels=$(dirname "$0")/../../data/levels
cells() { "$check" cells "$levels/hero.json" "$1" || fail "hero.json has no animation $1"; }
stand=" $(cells 2) " leave=" $(cells 15) "

first=1140 last=1300
mapfile -t pose < <(measure pose 0 0 640 480 $first $last "$levels/hero_sheet.json")
# The hero under the water: its body colour as the water tints it.
mapfile -t under < <(measure extent 416 195 124 180 $first $last 0xFF634D9C)
# "<cell> <facing> <x> <y>" of frame N, or "none"; the tinted box "<left> <top> <width> <height>".
at() { echo "${pose[$(($1 - first))]}"; }
tinted() { echo "${under[$(($1 - first))]}"; }
shows() { # n cells facing
  local c f
  read -r c f _ <<< "$(at "$1")"
  [ "$c" != none ] && [[ "$2" == *" $c "* ]] && [ "$f" = "$3" ]
}
feet_y() { local p; p=$(at "$1"); [ "$p" = none ] && echo -1 || echo "${p##* }"; }
feet_x() { local p; p=$(at "$1"); [ "$p" = none ] && echo -1 || { read -r _ _ x _ <<< "$p"; echo "$x"; }; }

# On the left rim after the climb (feet at its top, over its 96 pixels), then gone under the water.
rim=-1
for ((n = first; n <= 1160; ++n)); do
  y=$(feet_y $n) x=$(feet_x $n)
  if [ "$y" -ge 189 ] && [ "$y" -le 194 ] && [ "$x" -ge 320 ] && [ "$x" -lt 416 ]; then rim=$n; break; fi
done
[ $rim -ge 0 ] || problem "the hero never stands on the basin's left rim"
hidden=0
for ((n = 1165; n <= 1195; ++n)); do [ "$(at $n)" = none ] && hidden=$((hidden + 1)); done
[ $hidden -eq 31 ] || problem "the hero shows out of the water in frames 1165 to 1195 ($((31 - hidden)) frames)"

# The swim: first seen in the water again, then at the top left corner, further left and higher.
seen=-1 corner=-1
for ((n = 1196; n <= 1262; ++n)); do
  box=$(tinted $n)
  [ "$box" = none ] && continue
  read -r left top _ <<< "$box"
  [ $seen -ge 0 ] || { seen=$n seen_left=$left seen_top=$top; }
  if [ "$left" -le 424 ] && [ "$top" -le 230 ]; then corner=$n; break; fi
done
if [ $seen -lt 0 ]; then
  problem "the hero is not seen swimming in the basin (frames 1196 to 1262)"
elif [ $corner -lt 0 ]; then
  problem "the hero does not reach the basin's top left corner (seen first at $seen_left, $seen_top)"
elif [ $((seen_left - left)) -lt 20 ] || [ $((seen_top - top)) -lt 10 ]; then
  problem "the hero does not swim up-left (from $seen_left, $seen_top to $left, $top)"
fi

# The jump out: rising to the left above the rim's top, clear of the water.
out=-1
for ((n = 1262; n <= 1276; ++n)); do
  if shows $n "$leave" left && [ "$(feet_y $n)" -lt 192 ] && [ "$(feet_x $n)" -le 440 ]; then out=$n; break; fi
done
[ $out -ge 0 ] || problem "the hero does not jump out of the basin to the left (frames 1262 to 1276)"

# Landed: standing facing left on the platform before the block, still for ten frames.
stood=-1
for ((n = 1270; n + 10 <= last; ++n)); do
  shows $n "$stand" left || continue
  for ((m = n; m < n + 10; ++m)); do
    shows $m "$stand" left && [ "$(feet_x $m)" -eq "$(feet_x $n)" ] || break
  done
  if [ $m -eq $((n + 10)) ]; then stood=$n; break; fi
done
if [ $stood -lt 0 ]; then
  problem "the hero does not come to stand facing left after the jump"
else
  y=$(feet_y $stood)
  [ "$y" -ge 252 ] && [ "$y" -le 258 ] || problem "frame $stood: the hero stands with its feet at $y, not on the platform (256)"
fi
finish
