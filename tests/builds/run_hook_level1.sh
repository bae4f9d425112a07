#!/usr/bin/env bash
# Runs kelvra_vga headless with tests/scripts/hook_level1.txt: in level 1 the hero slides down the exit's
# face to the ground, jumps off it to the left and throws the hook in the air at the ready anchor; the
# rope fastens and the hero hangs on it, swings, jumps off onto the beam, lands there and walks along it
# to its left end, where it stops. The program's log holds no diagnostic.
#
# Each frame's pose is found by the pixels of the hero's sheet (data/levels/hero_sheet.json) as a cell of
# the sheet, drawn facing right or mirrored, with the feet's place in the picture; the cells of each
# animation come from the sprite's description (data/levels/hero.json): the throw in the air (123), the
# grab of the rope (41), the landing on the beam (127), the walk along it (126) and the stand at its end
# (128). The hook (data/levels/hook_sheet.json, its prongs' grey) is looked for beside the ready anchor,
# found by its pulsing ring (the cyan of game/world/pool/Anchors.cpp); the anchor's own look has none of
# that grey while it is ready. The beam's row is read from the play map (data/levels/level1/play.txt, 32-pixel cells, the
# picture showing the map's full height): the feet stand on its top. The run is on the fixed game clock
# (40 ms a frame), so the moments are known to the frame; the checks allow a frame or two.
# While the hero slides down the exit's face, the hook hanging above the barrier (data/levels/level1/
# level.json, kind 7: its yellow end, data/levels/level_hook_sheet.json) is within grabbing distance but
# not too close: its end shows the grab ring (the same cyan), whose radius pulses from 8 down to 5.
# When the hook fastens at the anchor, the anchor sends out sparks (game/entities/hero/HeroHook.cpp): timed
# particles, squares whose colour goes from white to 0x02B4CF over their 500 ms. Young ones (120 ms,
# 0xC3EDF4) show first; once they have aged (400 ms, 0x35C3D9) no young ones are left; then all are gone.
# usage: run_hook_level1.sh KELVRA_DATA PLAY_FRAMES_CHECK FRAME_TEXT_CHECK PROGRAM SCRIPT
set -uo pipefail
frame_ms=40
source "$(dirname "$0")/play_checks.sh" "$@"
[ -f "$(frame 1269)" ] || fail "the run ended before frame 1269"

levels=$(dirname "$0")/../../data/levels
cells() { "$check" cells "$levels/hero.json" "$1" || fail "hero.json has no animation $1"; }
throw=" $(cells 123) " grab=" $(cells 41) " land=" $(cells 127) " walk=" $(cells 126) " end=" $(cells 128) "
# The beam: the first map row holding its cells (C, c, d), the feet one pixel above its top.
row=$(grep -n '[Ccd]' "$levels/level1/play.txt" | head -1 | cut -d: -f1)
[ -n "$row" ] || fail "play.txt has no beam"
beam=$(((row - 1) * 32 - 1))

first=1204 last=1268
mapfile -t pose < <(measure pose 0 0 640 480 $first $last "$levels/hero_sheet.json")
# The pose of frame N, "<cell> <facing>" or "none", and the feet's y in the picture (-1 without a pose).
shown() {
  local p=${pose[$(($1 - first))]}
  [ "$p" = none ] && echo none || echo "${p% * *}"
}
feet() {
  local p=${pose[$(($1 - first))]}
  [ "$p" = none ] && echo -1 || echo "${p##* }"
}
# Whether frame N shows a cell of CELLS (" 3 4 ") facing FACING.
shows() { # n cells facing
  local p
  p=$(shown "$1")
  [ "$p" != none ] && [[ "$2" == *" ${p% *} "* ]] && [ "${p#* }" = "$3" ]
}
# How many of frames FROM to TO show CELLS facing FACING with the feet between LOW and HIGH.
count() { # from to cells facing low high
  local n seen=0 y
  for ((n = $1; n <= $2; ++n)); do
    shows $n "$3" "$4" || continue
    y=$(feet $n)
    [ "$y" -ge "$5" ] && [ "$y" -le "$6" ] && seen=$((seen + 1))
  done
  echo $seen
}
# Every frame FROM to TO shows CELLS (facing either way) with the feet on the beam.
on_beam() { # from to cells what
  local n
  for ((n = $1; n <= $2; ++n)); do
    if ! { shows $n "$3" right || shows $n "$3" left; } || [ "$(feet $n)" -lt $((beam - 2)) ] ||
      [ "$(feet $n)" -gt $((beam + 2)) ]; then
      problem "frame $n: the hero should $4 on the beam, feet at $beam (it shows $(shown $n), feet at $(feet $n))"
      return
    fi
  done
}

# The hook beside the ready anchor in frame N: its prongs' pixels in 40 x 40 pixels round the ring's
# middle (-1 when the ring is not in the anchor's band of the picture).
hook_at_anchor() {
  local ring x y w h
  ring=$("$check" extent 0 200 640 100 0xFF00F3FF "$(frame "$1")") || fail "frame $1 could not be measured"
  [ "$ring" = none ] && { echo -1; return; }
  read -r x y w h <<< "$ring"
  "$check" colours $((x + w / 2 - 20)) $((y + h / 2 - 20)) 40 40 "$(frame "$1")" 0xFF707888 ||
    fail "frame $1 could not be measured"
}
for ((n = 1204; n <= 1206; ++n)); do
  [ "$(hook_at_anchor $n)" -eq 0 ] || problem "frame $n shows the hook at the anchor before it is thrown"
done
held=0
for ((n = 1208; n <= 1212; ++n)); do [ "$(hook_at_anchor $n)" -ge 4 ] && held=$((held + 1)); done
[ $held -ge 4 ] || problem "the hook does not reach the ready anchor (seen there in $held of frames 1208 to 1212)"

# The throw in the air after the jump off the face, facing the anchor on the left: the feet well above
# the ground and below the beam.
[ "$(count 1207 1212 "$throw" left $((beam + 40)) 400)" -ge 3 ] ||
  problem "frames 1207 to 1212 do not show the hook thrown in the air"
# The rope fastened: the grab, pulled up towards the anchor (above the feet of the throw).
[ "$(count 1212 1214 "$grab" left $((beam + 20)) $((beam + 80)))" -ge 1 ] ||
  problem "frames 1212 to 1214 do not show the hero hanging on the rope"
# Not yet on the beam while it flies from the rope.
[ "$(count 1214 1216 "$land $walk $end" right $((beam - 2)) $((beam + 2)))" -eq 0 ] ||
  problem "the hero is on the beam before its jump from the rope could reach it"
# Landed on the beam, then the walk along it to the left, then the stand at its end.
on_beam 1218 1229 "$land" "land"
[ "$(count 1232 1250 "$walk" left $((beam - 2)) $((beam + 2)))" -ge 15 ] ||
  problem "frames 1232 to 1250 do not show the walk along the beam"
on_beam 1253 1268 "$end" "stand at the end"
# The hook's grab ring: in the upper band of the picture (clear of the anchor's), round the hook's end,
# in nearly every frame of two pulses, at least three sizes, none outside radii 5 to 8 (11 to 17 pixels).
rings=0 sizes=" "
for ((n = 1160; n <= 1175; ++n)); do
  box=$("$check" extent 0 0 640 200 0xFF00F3FF "$(frame $n)") || fail "frame $n could not be measured"
  [ "$box" = none ] && continue
  read -r x y w h <<< "$box"
  cx=$((x + w / 2)) cy=$((y + h / 2))
  cyan=$("$check" colours $((cx - 20)) $((cy - 20)) 40 40 "$(frame $n)" 0xFF00F3FF) || fail "frame $n could not be measured"
  hook=$("$check" colours $((cx - 12)) $((cy - 12)) 24 24 "$(frame $n)" 0xFFC0C000) || fail "frame $n could not be measured"
  if [ "$hook" -lt 20 ] || [ "$cyan" -lt 20 ]; then
    problem "frame $n: the ring at ($cx, $cy) is not round the hook's end ($cyan ring and $hook hook pixels)"
  elif [ "$w" -lt 11 ] || [ "$w" -gt 17 ] || [ "$h" -lt 11 ] || [ "$h" -gt 17 ]; then
    problem "frame $n: the hook's ring is $w x $h pixels, outside radii 5 to 8"
  else
    rings=$((rings + 1))
    [[ "$sizes" == *" $w "* ]] || sizes="$sizes$w "
  fi
done
[ $rings -ge 14 ] || problem "the hook's ring shows in only $rings of frames 1160 to 1175 while the hero is within reach"
read -ra seen <<< "$sizes"
[ ${#seen[@]} -ge 3 ] || problem "the hook's ring does not pulse (sizes seen:$sizes)"
# The anchor's sparks, in the anchor's band of the picture as the view follows the swing: the colours
# painted at 120 ms and at 400 ms of their life (either within a few steps of its neighbours' ages).
sparks() { # n colour
  "$check" colours 200 234 360 46 "$(frame "$1")" "$2" || fail "frame $1 could not be measured"
}
young=0xFFC3EDF4 aged=0xFF35C3D9
for ((n = 1210; n <= 1214; ++n)); do
  [ "$(sparks $n $young)" -ge 40 ] && [ "$(sparks $n $aged)" -eq 0 ] ||
    problem "frame $n does not show the anchor's young sparks alone ($(sparks $n $young) young, $(sparks $n $aged) aged pixels)"
done
for ((n = 1218; n <= 1221; ++n)); do
  [ "$(sparks $n $aged)" -ge 40 ] && [ "$(sparks $n $young)" -eq 0 ] ||
    problem "frame $n does not show the anchor's sparks faded ($(sparks $n $young) young, $(sparks $n $aged) aged pixels)"
done
for n in 1206 1226 1228; do
  [ "$(sparks $n $young)" -eq 0 ] && [ "$(sparks $n $aged)" -eq 0 ] ||
    problem "frame $n shows anchor sparks outside their life"
done
finish
