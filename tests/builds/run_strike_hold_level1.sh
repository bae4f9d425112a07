#!/usr/bin/env bash
# Runs kelvra_vga headless with tests/scripts/strike_hold_level1.txt: in level 1 the hero climbs onto the
# block near the start and jumps from it onto the platform in the sky, where a type-26 creature stands;
# it strikes, and the creature flashes and is knocked off the platform. Back down at the goal (a kind-20
# trigger at the map's left edge) it holds the action button: the steps of the hold (the marker's
# progress squares, data/levels/marker_sheet.json) appear and grow, and the goal is reached: the scene
# turns white (the whole picture far brighter than the level). It stays white while the hero catches the
# goal's shower (ten items falling from above the picture at 40 to 79 pixels a second, then each in a
# flight of 3 s), and the scene fades back in to the level's brightness within 340 frames of the goal.
# The program's log holds no diagnostic.
#
# The hero is found by its shirt (the "hero" measure: its x and its lowest row), the creature by its
# body colour (data/levels/imp_sheet.json) in the strip of the picture above the platform. The run is on
# the fixed game clock (40 ms a frame): a step of the hold takes 200 ms (5 frames) and the marker's five
# steps make the goal, so it is reached some 25 frames after the press at frame 870; the checks look for
# the moments with margins.
# usage: run_strike_hold_level1.sh KELVRA_DATA PLAY_FRAMES_CHECK FRAME_TEXT_CHECK PROGRAM SCRIPT
set -uo pipefail
frame_ms=40
source "$(dirname "$0")/play_checks.sh" "$@"
[ -f "$(frame 1259)" ] || fail "the run ended before frame 1259"

# The goal stands on the ground at the picture's left edge (the view is at the map's start); the platform
# is 256 pixels above the ground, the creature on it in the strip above its top.
goal="0 330 60 100" strip="150 90 300 66"
pad=0xFFF060A0 step=0xFFFF2060 body=0xFF7A3E8E
pixels() { "$check" colours $goal "$(frame "$1")" "${@:2}" || fail "frame $1 could not be measured"; }
bright() { "$check" brightness 0 0 640 480 "$(frame "$1")" || fail "frame $1 could not be measured"; }
creature() { "$check" extent $strip $body "$(frame "$1")" || fail "frame $1 could not be measured"; }
shirt() { "$check" hero 0 0 640 480 "$(frame "$1")" || fail "frame $1 could not be measured"; }

# Before the hero moves: the pad shows, unlit, without a step; the creature stands on the platform.
[ "$(pixels 698 $pad)" -ge 100 ] || problem "frame 698 shows no goal pad"
[ "$(pixels 698 $step)" -eq 0 ] || problem "frame 698 shows a hold step before any hold"
level=$(bright 698)
ground=$(shirt 698)
ground=${ground#* }
[ "$ground" != none ] || problem "frame 698 shows no hero"

# On the platform, facing the creature, before the first strike.
hero=$(shirt 790)
[ "$hero" != none ] && [ "${hero#* }" -ge $((ground - 259)) ] && [ "${hero#* }" -le $((ground - 253)) ] ||
  problem "frame 790: the hero is not on the platform (shirt at $hero, on the ground at $ground)"
for ((n = 785; n <= 794; ++n)); do
  c=$(creature $n)
  if [ "$c" = none ] || [ "${c##* }" -lt 24 ]; then
    problem "frame $n: the creature does not stand on the platform ($c)"
    break
  fi
done
# Struck: it flashes (its body colour gone for a frame or two) within 10 frames of the tap, and shows
# again as it is knocked away; from frame 812 on it is off the platform.
flash=-1
for ((n = 796; n <= 806; ++n)); do [ "$(creature $n)" = none ] && { flash=$n; break; }; done
if [ $flash -lt 0 ]; then
  problem "the creature does not flash after the strike"
else
  again=-1
  for ((n = flash + 1; n <= flash + 4; ++n)); do [ "$(creature $n)" != none ] && { again=$n; break; }; done
  [ $again -ge 0 ] || problem "the struck creature is not knocked away (gone from frame $flash)"
fi
for ((n = 812; n <= 868; n += 4)); do
  [ "$(creature $n)" = none ] || { problem "frame $n: the creature is still on the platform"; break; }
done

# At the goal before the press: no step.
[ "$(pixels 868 $step)" -eq 0 ] || problem "frame 868 shows a hold step before the action is pressed"
# Held: the steps appear within 10 frames of the press, and grow before the goal is reached.
appeared=-1 most=0 reached=-1
for ((n = 870; n <= 950; ++n)); do
  s=$(pixels $n $step)
  [ $appeared -lt 0 ] && [ "$s" -gt 0 ] && appeared=$n
  [ "$s" -gt $most ] && most=$s
  if [ "$(bright $n)" -ge $((level + 40)) ]; then reached=$n; break; fi
done
[ $appeared -ge 0 ] && [ $appeared -le 880 ] ||
  problem "no hold step shows within 10 frames of the press (frame $appeared)"
[ $appeared -lt 0 ] || [ "$most" -gt "$(pixels $appeared $step)" ] ||
  problem "the hold steps do not grow (first $(pixels $appeared $step) pixels, at most $most)"
# Reached after the five steps (25 frames of 40 ms), not at once.
[ $reached -ge 890 ] && [ $reached -le 910 ] ||
  problem "the goal is not reached some 25 frames after the press (the white fade at frame $reached)"
if [ $reached -ge 0 ]; then
  top=0
  for ((n = reached; n <= reached + 30; ++n)); do b=$(bright $n); [ "$b" -gt $top ] && top=$b; done
  [ $top -ge 240 ] || problem "the scene does not turn white after the goal (at most $top)"
  # The shower caught, the scene is back: the first frame at the level's brightness again, then the same
  # to the end of the run.
  back=-1
  for ((n = reached + 30; n <= 1250; n += 2)); do
    [ "$(bright $n)" -le $((level + 8)) ] && { back=$n; break; }
  done
  if [ $back -lt 0 ]; then
    problem "the scene does not fade back in after the goal (still at $(bright 1250) in frame 1250)"
  else
    for ((n = back; n <= 1258; n += 6)); do
      b=$(bright $n)
      [ "$b" -ge $((level - 8)) ] && [ "$b" -le $((level + 8)) ] ||
        { problem "frame $n: the scene faded back in at frame $back is not the level's ($b, $level)"; break; }
    done
  fi
fi
finish
