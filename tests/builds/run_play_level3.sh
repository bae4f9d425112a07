#!/usr/bin/env bash
# Runs kelvra_vga headless with tests/scripts/play_level3.txt: from the title through the hidden "All
# levels" row and the level chooser into level 3, the shaft of play mode 1. Its load fills the loading bar
# in 35 steps (three chunks); after the name page the intro holds the shaft still and asks its question,
# answered by a tap; then the shaft scrolls past the craft. F2 pauses over the darkened, still shaft and F2 again resumes
# the scroll; paused again, the list's "Restart" row and "Yes" leave the level: the release fills the bar
# in 10 steps, a tap leaves the waiting page, and the main menu is back. The program's log holds no
# diagnostic.
# usage: run_play_level3.sh KELVRA_DATA PLAY_FRAMES_CHECK FRAME_TEXT_CHECK LOADING_BAR_CHECK PROGRAM SCRIPT
set -uo pipefail
data_tool=$1
check=$2
text_check=$3
bar_check=$4
program=$5
script=$6
source "$(dirname "$0")/whole_program.sh" "$data_tool"

SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy KELVRA_HOME=$home KELVRA_FRAME_DUMP=$frames \
  KELVRA_INPUT_SCRIPT=$script timeout 180 "$program"
rc=$?
[ $rc -eq 0 ] || fail "exit code $rc"
frame() { printf '%s/frame%06d.png' "$frames" "$1"; }
[ -f "$(frame 1490)" ] || fail "the run ended before frame 1490"
# Every check runs; the run fails at the end with all that did not hold.
problems=()
problem() { problems+=("$*"); }
measure() { "$check" "$@" || fail "frames could not be measured: $*"; }
text() { "$text_check" "$(frame "$1")" "${@:2}" || fail "frame $1 could not be checked"; }

# What the program logged between the MIDlet's start and its close.
diagnostics=$(logged)
[ -z "$diagnostics" ] || problem "the log holds diagnostics: $diagnostics"

# A load's steps from the loading bar (351 columns, filled one step a frame) over frames FIRST..LAST:
# the frames that show it and the columns each step adds tell the step count.
steps() { # first last
  local names=() widths=() shown=() n
  for ((n = $1; n <= $2; ++n)); do names+=("$(frame "$n")"); done
  mapfile -t widths < <("$bar_check" 140 340 380 70 "${names[@]}") || fail "frames $1 to $2: no bar measure"
  for w in "${widths[@]}"; do [ "$w" -gt 0 ] && shown+=("$w"); done
  if [ ${#shown[@]} -lt 3 ]; then echo 0; return; fi
  local first=${shown[0]} last=${shown[$((${#shown[@]} - 1))]}
  # Rounded: 351 columns over the columns one step adds.
  echo $(((2 * 351 * (${#shown[@]} - 1) / (last - first) + 1) / 2))
}
load=$(steps 640 730)
[ "$load" -eq 35 ] || problem "the level's load took $load steps, not 35"
release=$(steps 1295 1340)
[ "$release" -eq 10 ] || problem "the level's release took $release steps, not 10"

# The intro holds the shaft still; its question (text 219) is up with its lit answer, "Yes", before the
# tap at 800.
[ "$(measure differ 60 0 380 480 "$(frame 725)" "$(frame 740)")" -eq 0 ] || problem "the shaft moved during the intro"
question=$(text 790 0 60 640 120)
answer=$(text 790 130 190 380 60 lit)
[ "${question%% *}" -gt 0 ] || problem "frame 790 shows no question text"
[ "${answer%% *}" -gt 0 ] || problem "frame 790 shows no lit answer"

# After the answer the shaft scrolls past the hero: its ledges and ribs move between two play frames, and
# the hero's shirt shows.
moved=$(measure differ 60 0 380 480 "$(frame 850)" "$(frame 1050)")
[ "$moved" -ge 2 ] || problem "the shaft did not scroll between frames 850 and 1050 ($moved% changed)"
[ "$(measure hero 0 0 640 480 "$(frame 1050)")" != none ] || problem "frame 1050 shows no hero"

# The pause (F2 at 1100, F2 again at 1140): the list over the darkened shaft, which stays still; after it
# the shaft scrolls on.
lit=$(measure brightness 0 0 640 480 "$(frame 1090)")
dim=$(measure brightness 0 0 640 480 "$(frame 1130)")
[ "$dim" -lt "$lit" ] || problem "the shaft under the pause list is not darkened ($lit, then $dim)"
[ "$(measure differ 0 0 640 480 "$(frame 1110)" "$(frame 1135)")" -eq 0 ] || problem "the paused shaft moved"
rows=$(text 1130 130 150 380 250)
first_row=$(text 1130 130 150 380 70 lit)
[ "${rows%% *}" -gt 0 ] && [ "${first_row%% *}" -gt 0 ] || problem "frame 1130 shows no pause list"
again=$(measure differ 60 0 380 480 "$(frame 1160)" "$(frame 1190)")
[ "$again" -ge 1 ] || problem "the shaft did not scroll on after the pause ($again% changed)"

# Back in the main menu after the release: the list as it stood before the level was chosen (the hidden
# row still in it).
before=$(text 525 40 110 560 300)
after=$(text 1470 40 110 560 300)
[ "${after%% *}" -gt 0 ] && [ "$after" = "$before" ] || problem "frame 1470 does not show the main menu"
[ ${#problems[@]} -eq 0 ] || fail "$(printf '%s; ' "${problems[@]}")"
echo "ok"
