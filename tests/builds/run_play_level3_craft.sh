#!/usr/bin/env bash
# Runs kelvra_vga headless with tests/scripts/play_level3_craft.txt: into level 3 as play_level3 goes,
# then the craft flies the whole shaft, firing by itself (the intro's "Yes"): the dumps show the craft at
# its start, its bolts above it, a drone brought down in a burst, the charge text as the craft leaves at
# the top, and the level's results. The program's log holds no diagnostic.
# usage: run_play_level3_craft.sh KELVRA_DATA PLAY_FRAMES_CHECK FRAME_TEXT_CHECK PROGRAM SCRIPT
set -uo pipefail
data_tool=$1
check=$2
text_check=$3
program=$4
script=$5
# The script was timed at 60 ms a frame; on the fixed clock the drones cross the line of fire on the
# same frames at any machine load.
frame_ms=60
source "$(dirname "$0")/whole_program.sh" "$data_tool"

run_scripted "$program" "$script" 300
last=1690
[ -f "$(frame $last)" ] || fail "the run ended before frame $last"
problems=()
problem() { problems+=("$*"); }
measure() { "$check" "$@" || fail "frames could not be measured: $*"; }
text() { "$text_check" "$(frame "$1")" "${@:2}" || fail "frame $1 could not be checked"; }
diagnostics=$(logged)
[ -z "$diagnostics" ] || problem "the log holds diagnostics: $diagnostics"

# The craft at its start, in the middle of the picture's width three quarters down (its cockpit shows the
# blue the hero measure finds), and its bolts in the column above it.
read -r x bottom <<<"$(measure hero 0 0 640 480 "$(frame 850)")"
[ "${x:-none}" != none ] && [ "$x" -ge 312 ] && [ "$x" -le 328 ] && [ "$bottom" -ge 348 ] &&
  [ "$bottom" -le 366 ] || problem "frame 850 does not show the craft at its start ($x $bottom)"
bolts=$(measure colours 296 0 48 330 "$(frame 900)" 0xFFFFF080 0xFFFFC020)
[ "$bolts" -gt 0 ] || problem "frame 900 shows no bolt above the craft"

# A drone (its green) crosses the line of fire and is brought down: right after it vanishes its burst's
# sparks show.
shown=0 gone=0 sparks=0
for ((n = 820; n <= 1400; n += 2)); do
  green=$(measure colours 0 0 640 480 "$(frame "$n")" 0xFF60A040)
  if [ "$shown" -eq 0 ]; then
    [ "$green" -gt 0 ] && shown=$n
  elif [ "$green" -eq 0 ]; then
    gone=$n
    break
  fi
done
if [ "$gone" -gt 0 ]; then
  for ((n = gone - 1; n < gone + 6; ++n)); do
    s=$(measure colours 0 0 640 480 "$(frame "$n")" 0xFFEFEF9C)
    [ "$s" -gt "$sparks" ] && sparks=$s
  done
fi
[ "$shown" -gt 0 ] && [ "$gone" -gt 0 ] || problem "no drone shows and vanishes (frames $shown, $gone)"
[ "$sparks" -ge 40 ] || problem "no burst where the drone vanished at frame $gone ($sparks sparks)"

# The charge text (307) at the top middle while the craft climbs off the top, then the level's results.
charge=0
for ((n = gone; n <= last && charge == 0; n += 3)); do
  [ "$(measure hero 0 0 640 480 "$(frame "$n")")" = none ] && continue
  t=$(text "$n" 220 20 200 40)
  [ "${t%% *}" -gt 100 ] 2>/dev/null && charge=$n
done
[ "$charge" -gt 0 ] || problem "no frame shows the charge text over the craft"
[ "$(measure hero 0 0 640 480 "$(frame $last)")" = none ] || problem "frame $last still shows the craft"
results=$(text $last 40 40 560 400)
[ "${results%% *}" -gt 500 ] || problem "frame $last does not show the results"
[ ${#problems[@]} -eq 0 ] || fail "$(printf '%s; ' "${problems[@]}")"
echo "ok"
