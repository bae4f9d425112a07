#!/usr/bin/env bash
# Runs kelvra_vga headless with tests/scripts/play_level1.txt: from the title through "New game" into
# level 1, whose name page a tap leaves. The stylus held on the pad's right wedge walks the hero right:
# the camera follows it (the map moves under it, the hero stays on screen), it falls into the pit after
# the checkpoint, leaving the picture, and after the defeat the continue question comes up; a tap on
# "Yes" puts it back at the checkpoint, 112 pixels left of the pit's far edge. Standing, F2 pauses: the
# pause list over the darkened scene, which stays still; F2 again and the scene is back as it was. The
# first frames of play show the HUD's hearts, and the program's log holds no diagnostic.
#
# The hero walks by frame time, which is the wall clock's (40 to 80 ms a frame), so the checks look for
# the moments in the dumps rather than at fixed frames.
# usage: run_play_level1.sh KELVRA_DATA PLAY_FRAMES_CHECK FRAME_TEXT_CHECK PROGRAM SCRIPT
set -uo pipefail
source "$(dirname "$0")/play_checks.sh" "$@"
[ -f "$(frame 1090)" ] || fail "the run ended before frame 1090"

# The hearts along the HUD's top left, in any of the HUD sprite's palettes (red for full health, greyer
# with every hit point lost).
hud_sprite=$(dirname "$0")/../../data/levels/hud.json
mapfile -t heart_colours < <(grep -o '"0xFF[0-9A-Fa-f]\{6\}"' "$hud_sprite" | tr -d '"' | sort -u)
[ ${#heart_colours[@]} -gt 0 ] || problem "$hud_sprite names no colours"
hearts=$("$check" colours 0 0 240 48 "$(frame 690)" "${heart_colours[@]}") || fail "frame 690 could not be measured"
[ "$hearts" -ge 40 ] || problem "frame 690 shows no hearts ($hearts pixels of the hearts' colours)"

# The walk, frame by frame from 695: the hero's shirt ("x bottom" or "none") and the pit's opening in
# the lowest map row ("left width" or "none").
first=695 last=1090
mapfile -t hero < <(measure hero 0 0 640 480 $first $last)
mapfile -t opening < <(measure opening 0 452 640 24 $first $last)
ground=416
if [ "${hero[0]}" = none ]; then problem "frame $first shows no hero"; else ground=${hero[0]#* }; fi
pit_fall 0
# Until the fall the camera follows: the map moved, and the hero, walking right, never reaches the right
# part of the picture (the controls hide it at its edges: it shows in at least a quarter of the frames).
if [ $fall -gt 0 ]; then
  moved=$("$check" differ 0 416 640 64 "$(frame $first)" "$(frame $((first + fall - 1)))")
  [ "$moved" -ge 30 ] || problem "the map did not move under the walking hero ($moved% of the ground changed)"
  seen=0 strayed=""
  for ((i = 0; i < fall; ++i)); do
    [ "${hero[$i]}" = none ] && continue
    seen=$((seen + 1))
    x=${hero[$i]% *}
    [ -z "$strayed" ] && [ "$x" -gt 440 ] && strayed="frame $((first + i)): the hero is at x $x, the camera lost it"
  done
  [ -z "$strayed" ] || problem "$strayed"
  [ $((4 * seen)) -ge "$fall" ] || problem "the hero showed in only $seen of the $fall frames of the walk"
fi

# The pause: F2 at 1000, F2 again at 1040. The scene under the list is darkened and still; the list's
# rows are written on it, the first ("Resume") lit; after it the scene is back as it stood.
before=990 paused=1025 after=1080
band="0 440 640 40" # the ground below the list's box
lit=$(measure brightness $band $before $before)
dim=$(measure brightness $band $paused $paused)
[ $((dim * 10)) -le $((lit * 6)) ] || problem "the scene under the pause list is not darkened ($lit, then $dim)"
[ "$("$check" differ $band "$(frame 1010)" "$(frame $paused)")" -eq 0 ] || problem "the paused scene moved"
rows=$(text $paused 130 150 380 250)
first_row=$(text $paused 130 150 380 70 lit)
[ "${rows%% *}" -gt 0 ] && [ "${first_row%% *}" -gt 0 ] || problem "frame $paused shows no pause list"
[ "$(measure brightness $band $after $after)" -ge $((lit - 5)) ] || problem "the scene stayed dark after the pause"
still=$("$check" differ 0 416 640 64 "$(frame $before)" "$(frame $after)")
[ "$still" -le 5 ] || problem "the scene after the pause is not the one before it ($still% changed)"
finish
