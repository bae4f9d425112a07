#!/usr/bin/env bash
# Runs kelvra_vga headless with an input script through the front end: F1 answers the sound question,
# F1 leaves the title for the main menu, four taps on the list's down arrow bring "Quit" into view and
# focus it, and a tap on its row opens the quit question (the box with both answers, "No" lit). F1
# answers "No" and the menu comes back without it; a second tap on the row opens it again and a tap on
# the "Yes" row ends the program with exit code 0 about ten frames later.
# usage: run_quit_question.sh KELVRA_DATA QUIT_QUESTION_CHECK PROGRAM
set -uo pipefail
data_tool=$1
check=$2
program=$3
source "$(dirname "$0")/whole_program.sh" "$data_tool"

# The title shows well before frame 400 (9 s of splash screens at 40 ms a frame at most, then the load).
# Device (x, y) is picture (y, 479 - x). The down arrow is at picture (590, 420), the fourth row of the
# list at (200, 359) and the "Yes" row of the question at (320, 205).
cat > "$work/quit.txt" <<'SCRIPT'
400 key F1 down
401 key F1 up
420 key F1 down
421 key F1 up
440 pointer press 59 590
441 pointer release 59 590
450 pointer press 59 590
451 pointer release 59 590
460 pointer press 59 590
461 pointer release 59 590
470 pointer press 59 590
471 pointer release 59 590
480 pointer press 120 200
481 pointer release 120 200
510 key F1 down
511 key F1 up
530 pointer press 120 200
531 pointer release 120 200
560 pointer press 274 320
561 pointer release 274 320
700 quit
SCRIPT
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy KELVRA_HOME=$home KELVRA_FRAME_DUMP=$frames \
  KELVRA_INPUT_SCRIPT=$work/quit.txt timeout 90 "$program"
rc=$?
[ $rc -eq 0 ] || fail "exit code $rc"
shows() { # frame
  "$check" "$(printf '%s/frame%06d.png' "$frames" "$1")" || fail "frame $1 could not be checked"
}
[ "$(shows 479)" = none ] || fail "frame 479 shows '$(shows 479)' before the tap on Quit"
[ "$(shows 505)" = "question no" ] || fail "frame 505 shows '$(shows 505)', not the question with No lit"
[ "$(shows 525)" = none ] || fail "frame 525 shows '$(shows 525)' after F1"
[ "$(shows 555)" = "question no" ] || fail "frame 555 shows '$(shows 555)', not the question again"
[ "$(shows 563)" = "question yes" ] || fail "frame 563 shows '$(shows 563)' after the tap on Yes"
last=$(find "$frames" -name 'frame*.png' | sed 's/.*frame0*\([0-9]*\)\.png/\1/' | sort -n | tail -1)
[ "$last" -ge 570 ] && [ "$last" -le 580 ] || fail "the last frame is $last, not about ten after the tap"
echo "ok"
