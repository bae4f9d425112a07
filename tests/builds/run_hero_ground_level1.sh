#!/usr/bin/env bash
# Runs kelvra_vga headless with tests/scripts/hero_ground_level1.txt: in level 1 the hero, standing at its
# start facing right, walks right for three frames and stands at once when the pad is let go; a one-frame
# touch on the left wedge turns it on the spot; two frames walk it back left and it stands; one frame
# turns it right again; held for twenty frames it walks and runs right, and let go it brakes and slides on
# before it stands still past the sign. Then, past the pit and the gap and up the exit's face, it walks off
# the left rim of the basin in the block's top and sinks out of sight under the water; held by the bounds
# zone it swims up-left to the basin's top left corner, and a one-frame touch there jumps it out to the
# left (the jump's cell), over the rim, onto the platform before the block, where it stands facing left.
# The program's log holds no diagnostic.
#
# The probe does not depend on the camera: each frame's pose is found by the pixels of the hero's sheet
# (data/levels/hero_sheet.json) anywhere in the picture, as a cell of the sheet drawn facing right or
# mirrored, with the feet's place in the picture; the map's shift under the view, measured frame to frame
# in the ground below the hero, gives the place in the level. The cells of each animation come from the
# sprite's description (data/levels/hero.json). Level 1 gives the hero its carrying form, whose idle is
# animation 2.
#
# The run is on the fixed game clock (40 ms a frame), so the long route to the basin lands where it was
# timed; the ground checks are keyed to the states the pad's touches set, with a frame or two of margin.
# The sign at x 320 and the fade of the section start at x 416 hide the hero while it runs past them, so
# the slide is checked by the frames it shows and by its not standing at once. In the water, which is
# painted over the hero, it is found by its body colour as the water tints it. At the exit the view rests
# at the level's right end, so picture y is the level's y: the rim's top is at 192, the platform's at 256;
# the basin is picture x 416 to 544.
# usage: run_hero_ground_level1.sh KELVRA_DATA PLAY_FRAMES_CHECK FRAME_TEXT_CHECK PROGRAM SCRIPT
set -uo pipefail
frame_ms=40
source "$(dirname "$0")/play_checks.sh" "$@"
[ -f "$(frame 1519)" ] || fail "the run ended before frame 1519"

levels=$(dirname "$0")/../../data/levels
cells() { "$check" cells "$levels/hero.json" "$1" || fail "hero.json has no animation $1"; }
stand=" $(cells 2) " walk=" $(cells 7) " brake=" $(cells 8) " leave=" $(cells 15) "

first=695 last=849
mapfile -t pose < <(measure pose 0 0 640 480 $first $last "$levels/hero_sheet.json")
# The ground between the pad and the buttons of the lower right, below the hero's feet.
mapfile -t view < <(measure shift 220 420 180 58 $first $last)

# The pose of frame N: "<cell> <facing>" or "none"; its place in the level (the feet's x in the picture
# plus the view's shift since frame $first).
shown() {
  local p=${pose[$(($1 - first))]}
  [ "$p" = none ] && echo none || echo "${p% * *}"
}
at() {
  local p=${pose[$(($1 - first))]} x
  [ "$p" = none ] && { echo -1; return; }
  read -r _ _ x _ <<< "$p"
  echo $((x + ${view[$(($1 - first))]}))
}
# Whether frame N shows a cell of the animation's CELLS (" 3 4 ") facing FACING.
shows() { # n cells facing
  local p
  p=$(shown "$1")
  [ "$p" != none ] && [[ "$2" == *" ${p% *} "* ]] && [ "${p#* }" = "$3" ]
}
# Frames FROM to TO all show CELLS facing FACING at one place, which goes to $place (-1 when not).
still() { # from to cells facing what
  local n
  place=-1
  for ((n = $1; n <= $2; ++n)); do
    if ! shows $n "$3" "$4" || { [ $place -ge 0 ] && [ "$(at $n)" -ne $place ]; }; then
      problem "frame $n: the hero should $5 (it shows $(shown $n) at x $(at $n), frame $1 at x $place)"
      place=-1
      return
    fi
    [ $place -ge 0 ] || place=$(at $n)
  done
}
# Frames FROM to TO show CELLS facing FACING in at least MIN of them, and nothing but those or OTHERS;
# one problem, at the first frame that does not hold.
walking() { # from to cells others facing min what
  local n seen=0
  for ((n = $1; n <= $2; ++n)); do
    [ "$(shown $n)" = none ] && continue
    if shows $n "$3" "$5"; then
      seen=$((seen + 1))
    elif ! shows $n "$4" "$5"; then
      problem "frame $n: the hero should $7 (it shows $(shown $n))"
      return
    fi
  done
  [ $seen -ge "$6" ] || problem "frames $1 to $2: the hero should $7 (seen in $seen frames)"
}
# The first of frames FROM to TO that shows CELLS facing FACING, or -1.
first_showing() { # from to cells facing
  local n
  for ((n = $1; n <= $2; ++n)); do
    if shows $n "$3" "$4"; then
      echo $n
      return
    fi
  done
  echo -1
}

# Standing at the start, facing right.
still 695 699 "$stand" right "stand at its start facing right"
start=$place
# Three frames of the right wedge (700 to 702): it walks right, and stands still two frames after the lift,
# without braking.
walking 701 704 "$walk" "$stand" right 2 "walk right"
still 706 714 "$stand" right "stand still after the short walk"
stop1=$place
[ $start -ge 0 ] && [ $stop1 -ge $((start + 16)) ] || problem "the short walk took the hero from x $start to x $stop1"
n=$(first_showing 700 714 "$brake" right)
[ $n -lt 0 ] || problem "frame $n: the hero brakes after a walk too short to be a run"
# One frame of the left wedge (715): it faces left where it stood.
still 718 724 "$stand" left "have turned left on the spot"
turned=$place
[ "$turned" -ge $((stop1 - 2)) ] && [ "$turned" -le $((stop1 + 2)) ] ||
  problem "the turn moved the hero from x $stop1 to x $turned"
# Two frames (725 and 726): it walks back left and stands.
walking 726 729 "$walk" "$stand" left 2 "walk back left"
still 731 740 "$stand" left "stand still after walking back"
stop2=$place
[ "$stop2" -le $((turned - 16)) ] || problem "walking back moved the hero from x $turned to x $stop2"
# One frame (741): it faces right again.
still 744 749 "$stand" right "have turned right on the spot"
back=$place
[ "$back" -ge $((stop2 - 2)) ] && [ "$back" -le $((stop2 + 2)) ] ||
  problem "the turn moved the hero from x $stop2 to x $back"
# Twenty frames (750 to 769): it walks on into a run, going right in every frame it shows in.
walking 752 770 "$walk" "$walk" right 5 "run right"
previous=-1
for ((n = 752; n <= 770; ++n)); do
  [ "$(shown $n)" = none ] && continue
  if [ $previous -ge 0 ] && [ "$(at $n)" -le "$(at $previous)" ]; then
    problem "frame $n: the running hero did not go on right (x $(at $previous), then $(at $n))"
    break
  fi
  previous=$n
done
# Let go: it brakes and slides rather than standing at once (frames 772 to 775 do not show it standing);
# the frames that show it before it stands show the brake; within 80 frames it stands still facing right,
# for ten frames on end.
n=$(first_showing 772 775 "$stand" right)
[ $n -lt 0 ] || problem "frame $n: the hero stood at once after the run instead of sliding"
stopped=-1
for ((n = 776; n <= 850 - 10; ++n)); do
  shows $n "$stand" right || continue
  for ((m = n; m < n + 10; ++m)); do shows $m "$stand" right && [ "$(at $m)" -eq "$(at $n)" ] || break; done
  if [ $m -eq $((n + 10)) ]; then
    stopped=$n
    break
  fi
done
if [ $stopped -lt 0 ]; then
  problem "the hero did not come to a stop facing right after the run"
else
  walking 772 $((stopped - 1)) "$brake" "$walk" right 0 "brake and slide"
fi

# ---- The basin ----
first=1296 last=1519
mapfile -t pose < <(measure pose 0 0 640 480 $first $last "$levels/hero_sheet.json")
mapfile -t under < <(measure extent 416 195 124 180 $first $last 0xFF634D9C)
# "<cell> <facing> <x> <y>" of frame N or "none"; the tinted box "<left> <top> <width> <height>".
posed() { echo "${pose[$(($1 - first))]}"; }
tinted() { echo "${under[$(($1 - first))]}"; }
feet() { local p; p=$(posed "$1"); [ "$p" = none ] && echo "-1 -1" || echo "${p#* * }"; }

# On the left rim after the climb (feet at its top, over its 96 pixels), then gone under the water.
rim=-1
for ((n = first; n <= 1316; ++n)); do
  read -r x y <<< "$(feet $n)"
  if [ "$y" -ge 189 ] && [ "$y" -le 194 ] && [ "$x" -ge 320 ] && [ "$x" -lt 416 ]; then rim=$n; break; fi
done
[ $rim -ge 0 ] || problem "the hero never stands on the basin's left rim (frames $first to 1316)"
hidden=0
for ((n = 1326; n <= 1390; ++n)); do [ "$(posed $n)" = none ] && hidden=$((hidden + 1)); done
[ $hidden -eq 65 ] || problem "the hero shows out of the water in frames 1326 to 1390 ($((65 - hidden)) frames)"

# The swim: first seen in the water, then at the top left corner, further left and higher.
seen=-1 corner=-1
for ((n = 1326; n <= 1390; ++n)); do
  box=$(tinted $n)
  [ "$box" = none ] && continue
  read -r left top _ <<< "$box"
  [ $seen -ge 0 ] || { seen=$n seen_left=$left seen_top=$top; }
  if [ "$left" -le 424 ] && [ "$top" -le 230 ]; then corner=$n; break; fi
done
if [ $seen -lt 0 ]; then
  problem "the hero is not seen swimming in the basin (frames 1326 to 1390)"
elif [ $corner -lt 0 ]; then
  problem "the hero does not reach the basin's top left corner (seen first at $seen_left, $seen_top)"
elif [ $((seen_left - left)) -lt 40 ] || [ $((seen_top - top)) -lt 30 ]; then
  problem "the hero does not swim up-left (from $seen_left, $seen_top to $left, $top)"
fi

# The jump out (one touch at 1390): rising to the left above the rim's top, clear of the water.
out=-1
for ((n = 1391; n <= 1405; ++n)); do
  read -r x y <<< "$(feet $n)"
  if shows $n "$leave" left && [ "$y" -lt 192 ] && [ "$x" -le 440 ]; then out=$n; break; fi
done
[ $out -ge 0 ] || problem "the hero does not jump out of the basin to the left (frames 1391 to 1405)"

# Landed: standing facing left on the platform before the block, still for ten frames.
stood=-1
for ((n = 1410; n + 10 <= last; ++n)); do
  shows $n "$stand" left || continue
  read -r x0 _ <<< "$(feet $n)"
  for ((m = n; m < n + 10; ++m)); do
    read -r x _ <<< "$(feet $m)"
    shows $m "$stand" left && [ "$x" -eq "$x0" ] || break
  done
  if [ $m -eq $((n + 10)) ]; then stood=$n; break; fi
done
if [ $stood -lt 0 ]; then
  problem "the hero does not come to stand facing left after the jump out"
else
  read -r _ y <<< "$(feet $stood)"
  [ "$y" -ge 252 ] && [ "$y" -le 258 ] || problem "frame $stood: the hero stands with its feet at $y, not on the platform (256)"
fi
finish
