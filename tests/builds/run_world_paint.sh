#!/usr/bin/env bash
# Runs kelvra_vga headless with tests/scripts/world_paint_level1.txt into level 1, where the hero stands
# at the start, and looks in the dumped frames for what the world painters add, by the exact colours of
# the sample data: the hanging chain's lines (chainColours row 0) and its plate and links (feature slot 6,
# data/levels/chain_links_sheet.json), the light bands drifting over the sky, and the decorations
# (data/levels/decorations_sheet.json) behind the map (layer 2: a spire the high platform hides in
# part) and in front of it (layer 4: a banner over the platform's end and, animated, a lantern under
# it). The program's log holds no diagnostic, so no painter met data it could not draw.
# usage: run_world_paint.sh KELVRA_DATA PLAY_FRAMES_CHECK PROGRAM SCRIPT
set -uo pipefail
data_tool=$1
check=$2
program=$3
script=$4
# On the fixed 40 ms game clock, so every frame moves the bands by the same step however fast the
# machine draws.
frame_ms=40
source "$(dirname "$0")/whole_program.sh" "$data_tool"

run_scripted "$program" "$script" 120
[ -f "$(frame 770)" ] || fail "the run ended before frame 770"
problems=()
problem() { problems+=("$*"); }
shown=$(frame 730)
count() { "$check" colours "$@" || fail "$shown could not be measured"; }

# The chain hanging at map x 480 from y 224: its three lines in style 0's colours, and over them its
# plate and navy links.
chain=$(count 0 0 640 480 "$shown" 0xFFAF9562 0xFF725542 0xFF887953)
[ "$chain" -ge 40 ] || problem "frame 730 shows no chain ($chain pixels of the chain's colours)"
links=$(count 460 210 40 110 "$shown" 0xFF0000A0)
plate=$(count 470 214 20 20 "$shown" 0xFF004000 0xFF80A000)
[ "$links" -ge 40 ] || problem "frame 730 shows no chain links ($links pixels of the links' navy)"
[ "$plate" -ge 40 ] || problem "frame 730 shows no plate at the chain's top ($plate pixels)"

# The lower light bands: white at alpha 64 over the sky (0x80B8F0) in the top rows, between the hearts
# and the pause button (rows the bands keep when the map sinks them).
bands=$(count 160 0 400 50 "$shown" 0xFFA0C4F4)
[ "$bands" -ge 500 ] || problem "frame 730 shows no light bands over the sky ($bands pixels)"
# They drift while the hero and the view stand still: what they cover of those rows changes from frame to
# frame (a band standing still would give one count).
counts=()
for n in 730 740 750 760 770; do
  counts+=("$("$check" colours 160 0 400 50 "$(frame $n)" 0xFFA0C4F4)") || fail "frame $n could not be measured"
done
distinct=$(printf '%s\n' "${counts[@]}" | sort -u | wc -l)
[ "$distinct" -ge 3 ] || problem "the light bands do not drift (their pixels in frames 730-770: ${counts[*]})"

# The spire (its bottom at map y 224, 48 wide around x 256) shows above and below the platform of rows
# 5 and 6 and not through it; the banner covers the platform's left end; the lantern hangs under it.
spire=(0xFF00A080 0xFFB4E05A)
above=$(count 232 128 48 30 "$shown" "${spire[@]}")
hidden=$(count 232 162 48 28 "$shown" "${spire[@]}")
below=$(count 232 194 48 28 "$shown" "${spire[@]}")
[ "$above" -ge 100 ] && [ "$below" -ge 400 ] ||
  problem "frame 730 shows no spire behind the platform ($above pixels above it, $below below)"
[ "$hidden" -eq 0 ] || problem "the spire shows through the platform ($hidden pixels)"
banner=$(count 192 164 20 28 "$shown" 0xFF6060F0 0xFFC0FF80)
[ "$banner" -ge 540 ] || problem "frame 730 shows no banner over the platform ($banner of its 560 pixels)"
lantern=$(count 284 192 24 32 "$shown" 0xFF8C1E5A 0xFFFF80FF)
[ "$lantern" -ge 200 ] || problem "frame 730 shows no lantern ($lantern pixels)"
# The lantern is animated: its flame moves to the other side within the next frames.
flicker=none
for ((n = 731; n <= 770; ++n)); do
  changed=$("$check" differ 284 192 24 32 "$shown" "$(frame $n)") || fail "frame $n could not be measured"
  [ "$changed" -gt 0 ] && { flicker=$n; break; }
done
[ "$flicker" != none ] || problem "the lantern's flame does not move in frames 731 to 770"

diagnostics=$(logged)
[ -z "$diagnostics" ] || problem "the log holds diagnostics: $diagnostics"

[ ${#problems[@]} -eq 0 ] || fail "$(printf '%s; ' "${problems[@]}")"
echo "world paint frames ok (chain $chain, links $links, bands $bands, spire $above/$below, banner $banner," \
  "lantern $lantern pixels)"
