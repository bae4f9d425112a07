#!/usr/bin/env bash
# Runs kelvra_vga headless with tests/scripts/play_level1.txt: from the title through "New game" into
# level 1, whose name page a tap leaves. The stylus held on the pad's right wedge walks the hero right:
# the camera follows it (the map moves under it, the hero stays on screen), it falls into the pit after
# the checkpoint and is put back at the checkpoint, 48 pixels left of the pit's edge. Standing, F2 pauses:
# the pause list over the darkened scene, which stays still; F2 again and the scene is back as it was. The
# first frames of play show the HUD's hearts, and the program's log holds no diagnostic.
#
# The hero walks by frame time, which is the wall clock's (40 to 80 ms a frame), so the checks look for
# the moments in the dumps rather than at fixed frames.
# usage: run_play_level1.sh KELVRA_DATA PLAY_FRAMES_CHECK FRAME_TEXT_CHECK PROGRAM SCRIPT
set -uo pipefail
data_tool=$1
check=$2
text_check=$3
program=$4
script=$5
source "$(dirname "$0")/whole_program.sh" "$data_tool"

SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy KELVRA_HOME=$home KELVRA_FRAME_DUMP=$frames \
  KELVRA_INPUT_SCRIPT=$script timeout 180 "$program"
rc=$?
[ $rc -eq 0 ] || fail "exit code $rc"
frame() { printf '%s/frame%06d.png' "$frames" "$1"; }
[ -f "$(frame 1130)" ] || fail "the run ended before frame 1130"
measure() { # what x y width height first last
  local names=()
  for ((n = $6; n <= $7; ++n)); do names+=("$(frame "$n")"); done
  "$check" "$1" "$2" "$3" "$4" "$5" "${names[@]}" || fail "frames $6 to $7 could not be measured"
}

# What the program logged between the MIDlet's start and its close.
diagnostics=$(sed -n '/^Application::startApp/,/^Application::close/p' "$log" | grep -v '^Application::' |
  grep -v '^$')
[ -z "$diagnostics" ] || fail "the log holds diagnostics: $diagnostics"

# The hearts: strong red in the HUD's top-left corner once play runs.
hearts=$(measure red 0 0 320 100 690 690)
[ "$hearts" -ge 50 ] || fail "frame 690 shows no hearts ($hearts red pixels in the HUD's corner)"

# The walk, frame by frame from 695: the hero's shirt ("x bottom" or "none") and the pit's opening in
# the lowest map row ("left width" or "none").
first=695 last=1000
mapfile -t hero < <(measure hero 0 0 640 480 $first $last)
mapfile -t opening < <(measure opening 0 452 640 24 $first $last)
[ "${hero[0]}" != none ] || fail "frame $first shows no hero"
ground=${hero[0]#* }
# The first frame in which the hero has dropped below the ground it stood on: the fall into the pit.
fall=-1
for i in "${!hero[@]}"; do
  [ "${hero[$i]}" = none ] && continue
  if [ "${hero[$i]#* }" -gt $((ground + 24)) ]; then fall=$i; break; fi
done
[ $fall -gt 0 ] || fail "the hero never fell into the pit"
# Until then the camera follows: the map moved, and the hero stays well inside the picture.
moved=$("$check" differ 0 416 640 64 "$(frame $first)" "$(frame $((first + fall - 1)))")
[ "$moved" -ge 30 ] || fail "the map did not move under the walking hero ($moved% of the ground changed)"
seen=0
for ((i = 0; i < fall; ++i)); do
  [ "${hero[$i]}" = none ] && continue
  seen=$((seen + 1))
  x=${hero[$i]% *}
  [ "$x" -ge 64 ] && [ "$x" -le 576 ] || fail "frame $((first + i)): the hero is at x $x, the camera lost it"
done
[ $((2 * seen)) -ge "$fall" ] || fail "the hero showed in only $seen of the $fall frames of the walk"
# Back on the ground after the fall: at the checkpoint, 48 pixels left of the pit's left edge.
back=-1
for ((i = fall + 1; i < ${#hero[@]}; ++i)); do
  [ "${hero[$i]}" = none ] && continue
  if [ "${hero[$i]#* }" -le $((ground + 2)) ]; then back=$i; break; fi
done
[ $back -gt 0 ] && [ $((back - fall)) -le 40 ] || fail "the hero did not come back after its fall"
[ "${opening[$back]}" != none ] || fail "frame $((first + back)) shows no pit beside the hero"
gap=$((${opening[$back]% *} - ${hero[$back]% *}))
[ $gap -ge 40 ] && [ $gap -le 56 ] ||
  fail "frame $((first + back)): the hero is $gap pixels left of the pit, not at the checkpoint (48)"

# The pause: F2 at 1040, F2 again at 1080. The scene under the list is darkened and still; the list's
# rows are written on it, the first ("Resume") lit; after it the scene is back as it stood.
before=1030 paused=1065 after=1120
band="0 440 640 40" # the ground below the list's box
lit=$(measure brightness $band $before $before)
dim=$(measure brightness $band $paused $paused)
[ $((dim * 10)) -le $((lit * 6)) ] || fail "the scene under the pause list is not darkened ($lit, then $dim)"
[ "$("$check" differ $band "$(frame 1050)" "$(frame $paused)")" -eq 0 ] || fail "the paused scene moved"
rows=$("$text_check" "$(frame $paused)" 130 150 380 250)
first_row=$("$text_check" "$(frame $paused)" 130 150 380 70 lit)
[ "${rows%% *}" -gt 0 ] && [ "${first_row%% *}" -gt 0 ] || fail "frame $paused shows no pause list"
[ "$(measure brightness $band $after $after)" -ge $((lit - 5)) ] || fail "the scene stayed dark after the pause"
still=$("$check" differ 0 416 640 64 "$(frame $before)" "$(frame $after)")
[ "$still" -le 5 ] || fail "the scene after the pause is not the one before it ($still% changed)"
echo "ok"
