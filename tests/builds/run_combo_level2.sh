#!/usr/bin/env bash
# Runs kelvra_vga headless with tests/scripts/combo_level2.txt over a saved game that opens two levels
# (upgrades all at level 0): from the title through the level chooser into level 2, where the hero (form
# 4) climbs onto the block near the start and jumps from it onto the platform in the sky, walks up to the
# type-26 creature there and plays a combo: hits 76, 77 and 78 (data/levels/hero.json), each following
# the last without the hero standing in between, each striking the creature (it flashes: its body colour
# gone for a frame or more), the third knocking it off the platform. Hit 79 never comes: upgrade slot 3
# at level 0 stops the combo after the third hit though a tap falls in its second half; the hero stands.
# A second combo whose next tap falls in the first half of hit 76 plays that hit alone. The program's
# log holds no diagnostic.
#
# Each combo hit's reaching frames carry a mark of a colour of its own (data/levels/hero.json, modules 32
# to 39), so a frame tells which hit it shows (the checker reads the colours from the sprite); the creature is found by its body colour
# (data/levels/imp_sheet.json) in the strip of the picture above the platform. The run is on the fixed
# game clock (40 ms a frame): a hit lasts 7 units of 40 ms, its mark shows 4 frames of every 8.
# usage: run_combo_level2.sh KELVRA_DATA PLAY_FRAMES_CHECK FRAME_TEXT_CHECK PROGRAM SCRIPT SAVE_RECORD_CHECK
set -uo pipefail
frame_ms=40
source "$(dirname "$0")/whole_program.sh" "$1" "$4"
check=$2
KELVRA_HOME=$home "$6" --seed 2 || fail "the saved game could not be seeded"
run_scripted "$4" "$5" 180
last=1239
[ -f "$(frame $last)" ] || fail "the run ended before frame $last"
problems=()
problem() { problems+=("$*"); }

diagnostics=$(logged)
[ -z "$diagnostics" ] || problem "the log holds diagnostics: $diagnostics"

sprite=$(dirname "$0")/../../data/levels/hero.json
body=0xFF7A3E8E strip="150 90 340 70"
creature() { "$check" extent $strip $body "$(frame "$1")" || fail "frame $1 could not be measured"; }
shirt() { "$check" hero 0 0 640 480 "$(frame "$1")" || fail "frame $1 could not be measured"; }

# On the ground at the start, then on the platform 256 pixels higher with the creature standing there.
ground=$(shirt 990)
[ "$ground" != none ] || problem "frame 990 shows no hero"
ground=${ground#* }
hero=$(shirt 1140)
[ "$hero" != none ] && [ "${hero#* }" -ge $((ground - 259)) ] && [ "${hero#* }" -le $((ground - 253)) ] ||
  problem "frame 1140: the hero is not on the platform (shirt at $hero, on the ground at $ground)"
c=$(creature 1140)
[ "$c" != none ] && [ "${c##* }" -ge 24 ] || problem "frame 1140: the creature does not stand on the platform ($c)"

# Which combo hit each frame shows by its mark, from before the first tap (every tenth frame until the
# hero stands on the platform) to the end, as runs "hit first last".
names=()
for ((n = 960; n <= last; ++n)); do
  [ $n -lt 1140 ] && [ $((n % 10)) -ne 0 ] && continue
  names+=("$(frame $n)")
done
mapfile -t shown < <("$check" marks 0 0 640 480 "$sprite" 73,74,75,76,77,78,79,85 "${names[@]}") ||
  fail "the marks could not be measured"
[ ${#shown[@]} -eq ${#names[@]} ] || fail "the marks could not be measured"
runs=() run_hit=none run_first=0 i=0
for ((n = 960; n <= last; ++n)); do
  [ $n -lt 1140 ] && [ $((n % 10)) -ne 0 ] && continue
  h=${shown[$i]}
  i=$((i + 1))
  [ "$h" = several ] && problem "frame $n shows the marks of two hits"
  if [ "$h" != "$run_hit" ]; then
    [ "$run_hit" != none ] && runs+=("$run_hit $run_first $((n - 1))")
    run_hit=$h run_first=$n
  fi
done
[ "$run_hit" != none ] && runs+=("$run_hit $run_first $last")
# Four runs of four frames: 76, 77, 78 eight frames apart from frame 1148 (a tap at 1145), then 76 alone
# from 1193 (a tap at 1190).
expected=("76 1148 1151" "77 1156 1159" "78 1164 1167" "76 1193 1196")
[ "${runs[*]}" = "${expected[*]}" ] ||
  problem "the combo marks show as [$(printf '%s; ' "${runs[@]}")], not [$(printf '%s; ' "${expected[@]}")]"

# Between the hits of the first combo the hero strikes on (drawn back: cell 1), never stands; after the
# third it stands (cell 0, the idle's first frame) until the second combo, and again after that one's
# single hit.
pose() { "$check" pose 0 0 640 480 "$(dirname "$0")/../../data/levels/hero_sheet.json" "$(frame "$1")" ||
  fail "frame $1 could not be measured"; }
for n in 1152 1155 1160 1163; do
  p=$(pose $n)
  [ "${p%% *}" = 1 ] || problem "frame $n: the hero does not strike on between two combo hits ($p)"
done
for n in 1174 1180 1188 1204 1215; do
  p=$(pose $n)
  [ "${p%% *}" = 0 ] || problem "frame $n: the hero does not stand after a combo ($p)"
done

# Each hit of the first combo strikes the creature: its body is gone in a frame of the hit or the three
# after it; the third knocks it off the platform, gone from the strip from frame 1185 on.
for r in "${expected[@]:0:3}"; do
  read -r h first end <<< "$r"
  flashed=-1
  for ((n = first; n <= end + 3; ++n)); do [ "$(creature $n)" = none ] && { flashed=$n; break; }; done
  [ $flashed -ge 0 ] || problem "hit $h (frames $first to $end) does not strike the creature"
done
for ((n = 1185; n <= last; n += 6)); do
  [ "$(creature $n)" = none ] || { problem "frame $n: the creature is still on the platform"; break; }
done
[ ${#problems[@]} -eq 0 ] || fail "$(printf '%s; ' "${problems[@]}")"
echo "ok"
