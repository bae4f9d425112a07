#!/usr/bin/env bash
# Runs kelvra_vga headless with tests/scripts/imp_level1.txt: in level 1 the wheel near the start turns;
# the hero walks into the pit, is back at the checkpoint after the continue question and jumps the pit
# short, onto the step on the ground left of the imp, into the trigger whose sequence fells it. The
# dumps show the imp standing, then falling back and lying, a coin, the empty place for a long while (the
# imp's wait of about 5 s), and the imp getting up again where it stood. The program's log holds no
# diagnostic.
#
# The imp is found by its body colour (data/levels/imp_sheet.json) on the ground strip under the
# platform: standing it is some 27 pixels high, lying 12. The other imp of the level stands at the pit's
# far edge, further left, outside the strip. The run is on the fixed game clock (40 ms a frame), so the
# short jump lands where the trigger is in every run; the checks still look for the moments in the
# dumps, and the wait (5 s, 125 frames, less the frames of the fall and the getting up) is counted with
# margins.
# usage: run_imp_level1.sh KELVRA_DATA PLAY_FRAMES_CHECK FRAME_TEXT_CHECK PROGRAM SCRIPT
set -uo pipefail
frame_ms=40
source "$(dirname "$0")/play_checks.sh" "$@"
[ -f "$(frame 1199)" ] || fail "the run ended before frame 1199"

# The wheel near the start, before the hero walks: its brown shows, and in more than one frame's shape.
wheel=()
for ((n = 690; n <= 699; ++n)); do
  wheel+=("$("$check" colours 150 200 120 160 "$(frame $n)" 0xFF5A3418)") || fail "frame $n could not be measured"
done
[ "${wheel[0]}" -ge 100 ] || problem "frame 690 shows no wheel (${wheel[0]} pixels of its brown)"
[ "$(printf '%s\n' "${wheel[@]}" | sort -u | wc -l)" -ge 2 ] || problem "the wheel's frames do not change (${wheel[*]})"

first=900 last=1199
mapfile -t imp < <(measure extent 230 340 220 76 $first $last 0xFF7A3E8E)
mapfile -t coin < <(measure extent 230 300 220 116 $first $last 0xFFC89018)
height() { local e=${imp[$1]}; [ "$e" = none ] && echo 0 || echo "${e##* }"; }

# Standing first, then low (falling back, lying) before it leaves.
stood=-1 low=-1
for ((i = 0; i < ${#imp[@]}; ++i)); do
  h=$(height $i)
  [ $stood -lt 0 ] && [ "$h" -ge 24 ] && stood=$i
  if [ $stood -ge 0 ] && [ "$h" -gt 0 ] && [ "$h" -le 16 ]; then low=$i; break; fi
done
[ $stood -ge 0 ] || problem "the imp is never seen standing"
[ $low -ge 0 ] || problem "the imp never falls back"
# Then the empty place: the longest run of frames without it.
gone=-1 back=-1
for ((i = low + 1; low >= 0 && i < ${#imp[@]}; ++i)); do
  [ "${imp[$i]}" = none ] || continue
  for ((j = i; j < ${#imp[@]}; ++j)); do [ "${imp[$j]}" = none ] || break; done
  if [ $((j - i)) -ge 40 ]; then gone=$i back=$j; break; fi
  i=$j
done
if [ $low -ge 0 ] && [ $gone -lt 0 ]; then
  problem "the imp's place is not empty for long after its fall (frame $((first + low)))"
fi
# A coin shows between the fall and the end of the wait.
seen=0
for ((i = low; low >= 0 && i < ${#coin[@]} && (back < 0 || i < back); ++i)); do
  [ "${coin[$i]}" = none ] || { seen=1; break; }
done
[ $low -lt 0 ] || [ $seen -eq 1 ] || problem "no coin after the imp's fall"
if [ $gone -ge 0 ]; then
  wait=$((back - gone))
  [ $back -lt ${#imp[@]} ] || problem "the imp does not come back (gone from frame $((first + gone)))"
  [ $wait -ge 50 ] && [ $wait -le 160 ] ||
    problem "the imp's place is empty for $wait frames, not about 5 s (frames $((first + gone)) on)"
  # Getting up: low when it comes back, standing within 20 frames.
  if [ $back -lt ${#imp[@]} ]; then
    h=$(height $back)
    [ "$h" -le 16 ] || problem "frame $((first + back)): the imp comes back standing ($h high), not getting up"
    up=-1
    for ((i = back; i < back + 20 && i < ${#imp[@]}; ++i)); do [ "$(height $i)" -ge 24 ] && { up=$i; break; }; done
    [ $up -ge 0 ] || problem "the imp does not get up after frame $((first + back))"
  fi
fi
finish
