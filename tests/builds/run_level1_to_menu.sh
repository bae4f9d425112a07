#!/usr/bin/env bash
# Runs kelvra_vga headless with tests/scripts/level1_to_menu.txt: level 1 from the title to its end and
# on through the level-end screens to the main menu, by the soft keys and the stylus only.
#
# - The hero walks into the pit, is asked to continue and is back at the checkpoint; from there it jumps
#   the pit and the gap, passes the gate, climbs the exit's face, walks off its left rim into the basin's
#   water, swims up-right and jumps out at the basin's right edge into the end trigger, whose scene
#   (sequence 20) ends with event 108: the results screen comes up.
# - Its four rows appear one by one, then the total; the confirm leaves it for the coin rain, with the
#   HUD hidden; then the upgrade screen.
# - There the first upgrade's value rises while the stylus is held on its icon, one undo puts it back,
#   a tap buys one point again; the left soft key leaves through the closing scene (sequence 145, whose
#   event 108 opens level 2 and saves) to the main menu, whose level chooser shows level 2, and its
#   right arrow steps to another level and back: two levels are open.
# - The saved game, read back through the record store: two levels unlocked, level 1's best points at
#   the chosen difficulty, a best time, and the first upgrade's value as bought.
# The program's log holds no diagnostic.
#
# The run is on the fixed game clock (40 ms a frame), so the jumps over the pit and the gap land where
# they did when the route was timed, however loaded the machine; the checks still look for the screens'
# moments in the dumps.
# usage: run_level1_to_menu.sh KELVRA_DATA PLAY_FRAMES_CHECK FRAME_TEXT_CHECK PROGRAM SCRIPT SAVE_RECORD_CHECK
set -uo pipefail
# Over two thousand frames: a loaded machine takes longer than the usual bound.
run_seconds=280
frame_ms=40
source "$(dirname "$0")/play_checks.sh" "$@"
save_check=$6
last=2240
[ -f "$(frame $last)" ] || fail "the run ended before frame $last"

# The fall into the pit, the question and the way back to the checkpoint.
first=695
mapfile -t hero < <(measure hero 0 0 640 480 $first 900)
mapfile -t opening < <(measure opening 0 452 640 24 $first 900)
ground=416
if [ "${hero[0]}" = none ]; then problem "frame $first shows no hero"; else ground=${hero[0]#* }; fi
pit_fall 0

# The light pixels of a region ("count hash"), and the first frame from FROM to $last whose region holds
# at least MIN of them: the screens are told apart by their titles.
light() { local t; t=$(text "$@"); echo "${t%% *}"; }
title="200 10 240 40"
first_with() { # from min region...
  local n
  for ((n = $1; n <= last; ++n)); do
    [ "$(light $n "${@:3}")" -ge "$2" ] && { echo $n; return; }
  done
  echo -1
}

# The results: the panel's title, far lighter than the sky's clouds in that place.
results=$(first_with 1000 800 $title)
if [ "$results" -lt 0 ]; then
  problem "the end trigger brought no results screen"
  finish
fi
results_title=$(text $results $title)
# The rows' region gains text four times, then the total shows (a still screen from then on).
rows="180 119 350 210" total="180 419 300 30"
steps=0 previous=0 totalled=-1
for ((n = results; n <= results + 300 && n <= last; n += 2)); do
  now=$(light $n $rows)
  [ "$now" -gt "$previous" ] && steps=$((steps + 1))
  previous=$now
  if [ "$(light $n $total)" -gt 0 ]; then totalled=$n; break; fi
done
[ $steps -ge 4 ] || problem "the results' rows did not appear one by one ($steps steps from frame $results)"
[ $totalled -gt 0 ] || problem "the results showed no total"

# The confirm: the results leave for the coin rain over the scene, the HUD hidden, until the upgrade
# screen comes up (its own title).
left=-1
for ((n = totalled; totalled > 0 && n <= last; ++n)); do
  [ "$(text $n $title)" = "$results_title" ] || { left=$n; break; }
done
upgrades=$(first_with $((left > 0 ? left : last)) 400 $title)
if [ $left -lt 0 ] || [ "$upgrades" -lt 0 ]; then
  problem "the results did not lead to the upgrade screen"
  finish
fi
[ "$(text $upgrades $title)" != "$results_title" ] || problem "frame $upgrades shows the results again"
coins=0 hud=0
hud_sprite=$(dirname "$0")/../../data/levels/hud.json
# The hearts' reds only: the chain strung high above the exit is painted in greys near the HUD's corner.
heart_colours=()
for c in $(grep -o '"0xFF[0-9A-Fa-f]\{6\}"' "$hud_sprite" | tr -d '"' | sort -u); do
  [ $((16#${c:4:2} - 16#${c:6:2})) -ge 64 ] && heart_colours+=("$c")
done
coin_colours=$(grep -o '"0xFF[0-9A-Fa-f]\{6\}"' "$(dirname "$0")/../../data/levels/coin_sheet.json" | tr -d '"' |
  sort -u)
for ((n = left; n < upgrades; n += 4)); do
  c=$("$check" colours 80 60 480 110 "$(frame $n)" $coin_colours) || fail "frame $n could not be measured"
  [ "$c" -gt "$coins" ] && coins=$c
done
middle=$(((left + upgrades) / 2))
hud=$("$check" colours 440 0 200 48 "$(frame $middle)" "${heart_colours[@]}") || fail "frame $middle could not be measured"
# The hero's own hair is as golden as a coin: the rain shows well above it.
[ "$coins" -ge 300 ] || problem "no coins rained between frames $left and $upgrades (at most $coins golden pixels)"
[ "$hud" -lt 40 ] || problem "frame $middle of the coin rain shows the HUD's hearts"

# The first upgrade's value ("20/100" under the chart, lit): held, undone, bought again. The stylus is
# held from 1840 to 1849, F2 undoes at 1870, a tap buys at 1890.
value="530 370 100 30 lit"
[ "$upgrades" -le 1825 ] || problem "the upgrade screen came up only at frame $upgrades, after the script's taps"
start=$(text 1835 $value) held=$(text 1860 $value) undone=$(text 1885 $value) again=$(text 1905 $value)
[ "${start%% *}" -gt 0 ] || problem "frame 1835 shows no upgrade value"
[ "$held" != "$start" ] || problem "holding the stylus on the upgrade bought nothing"
[ "$undone" = "$start" ] || problem "the undo did not put the upgrade value back"
[ "$again" != "$start" ] && [ "$again" != "$held" ] || problem "the tap after the undo did not buy one point"

# The left soft key: the closing scene, the release, then the main menu's level chooser (no title
# there) on level 2; the right arrow (2160) steps to the other open level, and again (2200) back.
chooser="250 240 140 80"
second=$(text 2155 $chooser) other=$(text 2195 $chooser) back=$(text 2235 $chooser)
if [ "$(light 2155 $title)" -gt 0 ] || [ "${second%% *}" -eq 0 ]; then
  problem "frame 2155 shows no level chooser after the upgrade screen"
elif [ "$other" = "$second" ] || [ "$back" != "$second" ]; then
  problem "the chooser does not step between two open levels ($second, $other, $back)"
fi

# The saved game.
read -r _ unlocked _ difficulty _ points _ time _ upgrade0 _ < <(KELVRA_HOME=$home "$save_check" 1) ||
  fail "the saved game could not be read"
[ "$unlocked" = 2 ] || problem "the saved game unlocks $unlocked levels, not 2"
[ "$difficulty" = 0 ] || problem "the saved game's difficulty is $difficulty, not the focused first one"
[ "$points" -gt 0 ] || problem "the saved game holds no best points for level 1"
[ "$time" -gt 0 ] || problem "the saved game holds no best time for level 1"
[ "$upgrade0" = 21 ] || problem "the saved first upgrade is $upgrade0, not 20 and the one point bought"
finish
