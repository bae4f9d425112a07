#!/usr/bin/env bash
# Runs kelvra_vga headless with tests/scripts/level1_uncover.txt: level 1's first frame of play is black
# (its intro sequence starts the scene fade uncovering from black), and the picture brightens frame by
# frame to the level's own in about 0.8 s. Then the intro glides the camera to the exit; while the view
# rests there, the two platforms in the sky (attach zones, drawn by feature slot 30, still the builder's
# placeholder square of its own colour) glide: the box around their colour changes from frame to frame
# while the map under the view stays where it is. The program's log holds no diagnostic.
#
# The run is on the fixed game clock (40 ms a frame): the fade takes 20 frames; the checks look for the
# first frame of play rather than counting on it.
# usage: run_level1_uncover.sh KELVRA_DATA PLAY_FRAMES_CHECK FRAME_TEXT_CHECK PROGRAM SCRIPT
set -uo pipefail
frame_ms=40
source "$(dirname "$0")/play_checks.sh" "$@"
[ -f "$(frame 810)" ] || fail "the run ended before frame 810"
bright() { "$check" brightness 0 0 640 480 "$(frame "$1")" || fail "frame $1 could not be measured"; }

# The first frame of play: the first black one after the loading page.
level=$(bright 700)
black=-1
for ((n = 600; n <= 700; ++n)); do
  if [ "$(bright $n)" -le 10 ]; then black=$n; break; fi
done
if [ $black -lt 0 ]; then
  problem "no black frame before play (the level shows at once)"
else
  [ "$(bright $((black - 1)))" -ge 20 ] ||
    problem "frame $((black - 1)) before the black one is not the loading page"
  # Uncovering: never darker than the frame before, the level's own brightness within 0.8 s and a few
  # frames more, not at once.
  previous=$(bright $black) up=-1
  for ((n = black + 1; n <= black + 30; ++n)); do
    b=$(bright $n)
    [ "$b" -ge "$previous" ] || { problem "frame $n is darker than the one before while uncovering"; break; }
    previous=$b
    if [ "$b" -ge $((level - 2)) ]; then up=$n; break; fi
  done
  [ $up -ge $((black + 15)) ] && [ $up -le $((black + 25)) ] ||
    problem "the scene is not uncovered in about 0.8 s (black at frame $black, the level's brightness at $up)"
fi

# At the exit: the frames in which the map under the view does not move (the ground under the raised
# block), and the platforms' box in them.
first=740 last=800 slot30=0xFFBE46AA
names=()
for ((n = first; n <= last; ++n)); do names+=("$(frame "$n")"); done
mapfile -t shift < <("$check" shift 340 420 260 50 "${names[@]}") || fail "the frames could not be measured"
mapfile -t platforms < <("$check" extent 0 0 640 480 $slot30 "${names[@]}") || fail "the frames could not be measured"
still=0 moved=0
for ((i = 1; i < ${#shift[@]}; ++i)); do
  [ "${shift[$i]}" = "${shift[$((i - 1))]}" ] || continue
  still=$((still + 1))
  [ "${platforms[$i]}" != none ] && [ "${platforms[$i]}" != "${platforms[$((i - 1))]}" ] && moved=$((moved + 1))
done
[ $still -ge 10 ] || problem "the view does not rest at the exit (still in $still frames of $first to $last)"
[ $moved -ge $((still * 3 / 4)) ] ||
  problem "the platforms do not glide while the view rests (they move in $moved of $still still frames)"

finish
