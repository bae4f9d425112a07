#!/usr/bin/env bash
# Runs kelvra_vga headless with an input script through the hidden level entry: F1 answers the sound
# question and F1 leaves the title for the main menu; eight taps in the picture's top-left 80 x 80 corner
# bring the hidden first row ("All levels") into the list, focused, where seven taps left "New game"
# there. A tap on that row opens the level chooser on level 1, and six taps on its right arrow step
# through levels 2 to 7, each with its own name and number.
# usage: run_level_entry.sh KELVRA_DATA FRAME_TEXT_CHECK PROGRAM
set -uo pipefail
data_tool=$1
check=$2
program=$3
source "$(dirname "$0")/whole_program.sh" "$data_tool"

# Device (x, y) is picture (y, 479 - x). The corner taps land on picture (40, 40), the first row of the
# list on (200, 130) and the chooser's right arrow on (420, 182).
{
  echo "400 key F1 down"
  echo "401 key F1 up"
  echo "420 key F1 down"
  echo "421 key F1 up"
  for f in 440 450 460 470 480 490 500 510; do
    echo "$f pointer press 439 40"
    echo "$((f + 1)) pointer release 439 40"
  done
  echo "540 pointer press 349 200"
  echo "541 pointer release 349 200"
  for f in 600 620 640 660 680 700; do
    echo "$f pointer press 297 420"
    echo "$((f + 1)) pointer release 297 420"
  done
  echo "740 quit"
} > "$work/entry.txt"
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy KELVRA_HOME=$home KELVRA_FRAME_DUMP=$frames \
  KELVRA_INPUT_SCRIPT=$work/entry.txt timeout 90 "$program"
rc=$?
[ $rc -eq 0 ] || fail "exit code $rc"
# The light text in a picture rectangle of a frame, as "<pixels> <shape>".
text() { # frame x y width height
  "$check" "$(printf '%s/frame%06d.png' "$frames" "$1")" "$2" "$3" "$4" "$5" || fail "frame $1 could not be checked"
}
row0() { text "$1" 40 110 560 73; }
[ "$(row0 435 | cut -d' ' -f1)" -gt 0 ] || fail "frame 435 shows no first row"
[ "$(row0 505)" = "$(row0 435)" ] || fail "the first row changed after seven corner taps"
[ "$(row0 525)" != "$(row0 435)" ] || fail "the first row is the same after eight corner taps"
seen=""
for level in 1 2 3 4 5 6 7; do
  frame=$((595 + 20 * (level - 1)))
  name=$(text "$frame" 40 240 560 40)
  number=$(text "$frame" 40 290 560 40)
  [ "${name%% *}" -gt 0 ] && [ "${number%% *}" -gt 0 ] || fail "frame $frame shows no level name or number"
  case " $seen " in *" $name/$number "*) fail "level $level shows the name and number of an earlier one" ;; esac
  seen="$seen $name/$number"
done
echo "ok"
