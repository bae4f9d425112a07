#!/usr/bin/env bash
# Runs kelvra_vga headless with an input script through the front end: F1 answers the sound question
# ("Yes") and F1 leaves the title. Four taps on the main list's down arrow move the focus to "Quit" and
# scroll the list, four on the up arrow bring it back; a tap on "Options" opens the options page, where a tap on the controls row toggles the
# control option (the save record keeps it) and two taps on the sound row turn sound off and on again;
# F2 goes back to the main page. "New game" (no progress on a first start) opens the difficulty page on
# "Easy" and F1 chooses it: the save record keeps the difficulty and the loading page follows. Until
# levels load, that load fails: the message of text 299 shows, and F1 brings the main page back. Once
# levels load, the run goes on into level 1 instead; both end with exit code 0 at the scripted quit.
# usage: run_front_end.sh KELVRA_DATA FRAME_TEXT_CHECK PROGRAM
set -uo pipefail
data_tool=$1
check=$2
program=$3
source "$(dirname "$0")/whole_program.sh" "$data_tool"

# Device (x, y) is picture (y, 479 - x). Main list: the arrows at picture (590, 80) and (590, 420), the
# first visible row ("New game") at (200, 140), the second ("Options") at (200, 213). Options page: the
# sound row at (320, 155), the controls row at (320, 228).
{
  echo "400 key F1 down"
  echo "401 key F1 up"
  echo "420 key F1 down"
  echo "421 key F1 up"
  for f in 440 450 460 470; do
    echo "$f pointer press 59 590"
    echo "$((f + 1)) pointer release 59 590"
  done
  for f in 490 500 510 520; do
    echo "$f pointer press 399 590"
    echo "$((f + 1)) pointer release 399 590"
  done
  echo "540 pointer press 266 200"
  echo "541 pointer release 266 200"
  echo "580 pointer press 251 320"
  echo "581 pointer release 251 320"
  for f in 600 620; do
    echo "$f pointer press 324 320"
    echo "$((f + 1)) pointer release 324 320"
  done
  echo "640 key F2 down"
  echo "641 key F2 up"
  echo "680 pointer press 339 200"
  echo "681 pointer release 339 200"
  echo "720 key F1 down"
  echo "721 key F1 up"
  echo "780 key F1 down"
  echo "781 key F1 up"
  echo "840 quit"
} > "$work/front.txt"
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy KELVRA_HOME=$home KELVRA_FRAME_DUMP=$frames \
  KELVRA_INPUT_SCRIPT=$work/front.txt timeout 120 "$program"
rc=$?
[ $rc -eq 0 ] || fail "exit code $rc"
# The text in a picture rectangle of a frame, as "<pixels> <shape>": light text, or with "lit" only
# the yellow of a lit one.
text() { # frame x y width height [lit]
  "$check" "$(printf '%s/frame%06d.png' "$frames" "$1")" "$2" "$3" "$4" "$5" ${6:+"$6"} ||
    fail "frame $1 could not be checked"
}
count() { echo "${1%% *}"; }
list() { text "$1" 40 110 280 280; }
row() { text "$1" 120 "$2" 400 50 "${3:-}"; } # frame y [lit]
optionValue() { text "$1" 100 355 440 50 lit; }

[ "$(count "$(list 435)")" -gt 0 ] || fail "frame 435 shows no main list"
[ "$(list 485)" != "$(list 448)" ] || fail "the list did not scroll on the fourth tap on the down arrow"
[ "$(list 535)" = "$(list 435)" ] || fail "four taps on the up arrow did not bring the list back"
[ "$(count "$(row 575 130 lit)")" -gt 0 ] && [ "$(count "$(row 575 203)")" -gt 0 ] || fail "frame 575 shows no options page with Sound lit"
[ "$(optionValue 615)" != "$(optionValue 635)" ] || fail "the sound value did not change with the second tap"
[ "$(optionValue 595)" != "$(optionValue 615)" ] || fail "the sound value did not change with the first tap"
[ "$(list 675)" = "$(list 448)" ] || fail "F2 did not bring the main page back with Options focused"
# The difficulty page: Easy lit, Normal light, Hard neither (it is locked).
[ "$(count "$(row 715 130 lit)")" -gt 0 ] || fail "frame 715 does not show Easy lit"
[ "$(count "$(row 715 203 lit)")" -eq 0 ] && [ "$(count "$(row 715 203)")" -gt 0 ] || fail "frame 715 shows Normal lit or not at all"
[ "$(count "$(row 715 276 lit)")" -eq 0 ] && [ "$(count "$(row 715 276)")" -eq 0 ] || fail "frame 715 shows Hard as open"

# Byte 32 of the record is the difficulty, byte 34 the control option.
record=$home/quellmar/kelvra/rms_kelvra.dat_rec1.dat
byte() { od -An -tu1 -j "$1" -N1 "$record" | tr -d ' '; }
[ "$(byte 34)" = 1 ] || fail "the save record's control option is $(byte 34), not 1 after one toggle"
[ "$(byte 32)" = 0 ] || fail "the save record's difficulty is $(byte 32), not 0 (Easy)"

if grep -q -F 'Load kind 3 stopped' "$log"; then
  [ "$(grep -c -F 'Load kind 3 stopped' "$log")" -eq 1 ] || fail "the failed load was reported more than once"
  # The level's name on the loading page, then the message in its place.
  middle() { text "$1" 20 180 600 60; }
  [ "$(count "$(middle 740)")" -gt 0 ] || fail "frame 740 shows no loading page"
  [ "$(count "$(middle 775)")" -gt 0 ] && [ "$(middle 775)" != "$(middle 740)" ] || fail "frame 775 shows no message"
  [ "$(list 830)" = "$(list 435)" ] || fail "F1 on the message did not bring the main page back"
fi
echo "ok"
