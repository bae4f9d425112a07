#!/usr/bin/env bash
# Runs kelvra_qvga headless with tests/scripts/qvga_level1_to_menu.txt on the fixed game clock (40 ms a
# frame): from the title through a new game, level 1 to its end and the level-end screens back to the
# main menu, by the keys only. Its level 1 is kelvra_vga's at half size (16-pixel tiles) in a 320 x 240
# picture, and the hero walks at half the speed, so the route takes kelvra_vga's frames.
#
# - Play: the hero stands at the start once the intro is skipped; it walks into the pit, is out of the
#   picture for a while, and after the notice and the question it stands again.
# - The pause: the right soft key brings the pause menu over an opaque blue page (blue under the pause
#   menu's black dim of alpha 0xC8), and "Resume" brings play back with the hero where it stood.
# - The end trigger, reached by a jump over the basin in the exit's block, brings the results (the whole
#   picture dimmed).
# - The main menu after the release shows its list with the entry a finished level opens above "New game".
# - The saved game, read back through the record store: two levels unlocked, level 1's best points, and
#   the first upgrade's value as bought (one point over its 20): the upgrade screen took the purchase,
#   and F2 left it for the next level, which saves.
# The program's output holds no diagnostic.
#
# The frames below are the script's: the front end's blocks (before play, and from the results on) are
# timed on the screens they pass, the level's block on the intro's skip at frame 640.
# usage: run_qvga_level1_to_menu.sh KELVRA_DATA PLAY_FRAMES_CHECK FRAME_TEXT_CHECK PROGRAM SCRIPT SAVE_RECORD_CHECK
set -uo pipefail
frame_ms=40
run_seconds=280
source "$(dirname "$0")/play_checks.sh" "$@"
save_check=$6
last=2100
[ -f "$(frame $last)" ] || fail "the run ended before frame $last"

picture="0 0 320 240"
shirt() { "$check" hero $picture "$(frame "$1")" || fail "frame $1 could not be measured"; }
bright() { "$check" brightness $picture "$(frame "$1")" || fail "frame $1 could not be measured"; }
# The pixels of a frame in the colour 0xAARRGGBB (within a few steps).
pixels() { "$check" colours $picture "$(frame "$1")" "$2" || fail "frame $1 could not be measured"; }
area=$((320 * 240))

# ---- The level, keyed to the intro's skip at frame 640. ----
start=$(shirt 650)
[ "$start" != none ] || problem "frame 650 shows no hero after the intro's skip"
# The walk right (680) ends in the pit: out of the picture for 20 frames in a row before the notice.
mapfile -t walk < <(measure hero $picture 690 780)
fall=-1 out=0
for ((i = 0; i < ${#walk[@]} && fall < 0; ++i)); do
  [ "${walk[$i]}" = none ] && out=$((out + 1)) || out=0
  [ $out -eq 20 ] && fall=$((690 + i - 19))
done
[ $fall -ge 0 ] || problem "the hero did not fall into the pit between frames 690 and 780"
# Back at the checkpoint after the answers (790): standing, the same two frames apart.
before=$(shirt 798)
[ "$before" != none ] && [ "$before" = "$(shirt 796)" ] ||
  problem "the hero does not stand after the continue question (frames 796, 798: $(shirt 796), $before)"

# The pause (800) over the blue page: blue 0x0000FF under black of alpha 0xC8 is blue 255 * 55 / 255,
# over an eighth of the picture at least beside the menu's own elements.
dimmed_blue=$(printf '0xFF0000%02X' $((255 * (255 - 0xC8) / 255)))
[ $(($(pixels 799 "$dimmed_blue") * 20)) -lt $area ] || problem "frame 799 of play shows the pause menu's blue"
for n in 806 812; do
  [ $(($(pixels $n "$dimmed_blue") * 8)) -ge $area ] ||
    problem "frame $n shows no pause menu on the blue page ($(pixels $n "$dimmed_blue") pixels of $dimmed_blue)"
done
# "Resume" (815, its action some ten frames on): play again, the hero where it stood.
[ "$(shirt 828)" = "$before" ] || problem "frame 828: the hero is at $(shirt 828) after the pause, not at $before"

# The end trigger: the results dim the whole picture, less than half as bright as play.
level=$(bright 1100)
results=-1
for ((n = 1150; n <= 1380; n += 2)); do
  if [ $(($(bright $n) * 2)) -lt "$level" ]; then results=$n; break; fi
done
[ $results -ge 0 ] || problem "no results came up after the hero's jump over the basin (1175 to 1225)"

# ---- The level end and the front end after play: re-time with the script's blocks. ----
# The main menu after the release: back from its level chooser (2040) the main list has gained the entry a
# finished level opens above "New game", which Down (2060) selects: the selected "New game" row one row
# lower (42 pixels) than before the game (390), its lit text the same.
menu=$(text 390 100 62 120 30 lit) again=$(text 2090 100 104 120 30 lit)
[ "${menu%% *}" -gt 0 ] || problem "frame 390 shows no selected main menu row"
[ "$again" = "$menu" ] || problem "frame 2090 shows no main menu after the release ($again, not $menu)"

# The saved game.
read -r _ unlocked _ _ _ points _ _ _ upgrade0 _ < <(KELVRA_HOME=$home "$save_check" 1) ||
  fail "the saved game could not be read"
[ "$unlocked" = 2 ] || problem "the saved game unlocks $unlocked levels, not 2"
[ "$points" -gt 0 ] || problem "the saved game holds no best points for level 1"
[ "$upgrade0" = 21 ] || problem "the saved first upgrade is $upgrade0, not 20 and the one point bought"
finish
