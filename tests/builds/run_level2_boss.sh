#!/usr/bin/env bash
# Runs kelvra_vga headless with tests/scripts/level2_boss.txt over a saved game that opens two levels:
# from the title through the main menu's "All levels" row and the level chooser into level 2, where the
# hero walks right into the boss's arena. Before the hero comes near, the boss stands in its arena and no
# boss bar shows; once the boss has noticed the hero its health bar is up at the bottom of the picture,
# full. The program's log holds no diagnostic.
# usage: run_level2_boss.sh KELVRA_DATA PLAY_FRAMES_CHECK FRAME_TEXT_CHECK PROGRAM SCRIPT SAVE_RECORD_CHECK
set -uo pipefail
source "$(dirname "$0")/whole_program.sh" "$1" "$4"
check=$2
KELVRA_HOME=$home "$6" --seed 2 || fail "the saved game could not be seeded"
run_scripted "$4" "$5" 180
last=1250
[ -f "$(frame $last)" ] || fail "the run ended before frame $last"
problems=()
problem() { problems+=("$*"); }
colours() { "$check" colours "$@" || fail "frame could not be measured: $*"; }

diagnostics=$(logged)
[ -z "$diagnostics" ] || problem "the log holds diagnostics: $diagnostics"

# The bar: 320 x 8 pixels from (160, 467) in the picture, red for the health left (data/levels/boss.json's
# creature has all of it). The boss: its armour's grey.
bar="160 467 320 8"
boss_grey=0xFF5A6470
# At frame 1000 the hero stands at the level's start, far left of the arena: no bar yet.
[ "$(colours $bar "$(frame 1000)" 0xFFFF0000)" -eq 0 ] || problem "frame 1000 shows a boss bar before the hero came near"
noticed=-1
for ((n = 1000; n <= last; n += 5)); do
  if [ "$(colours $bar "$(frame $n)" 0xFFFF0000)" -ge 2000 ]; then noticed=$n; break; fi
done
if [ $noticed -lt 0 ]; then
  problem "no frame up to $last shows the boss bar"
else
  [ "$(colours 0 0 640 480 "$(frame $noticed)" $boss_grey)" -gt 200 ] ||
    problem "frame $noticed shows the bar but not the boss"
fi
[ ${#problems[@]} -eq 0 ] || fail "$(printf '%s; ' "${problems[@]}")"
echo "ok"
