#!/usr/bin/env bash
# Runs kelvra_vga headless with tests/scripts/new_game_level1.txt: from the title through "New game" and
# a difficulty to level 1's loading page. The bar of the page fills, never shrinking, until it is full;
# then the page stays as it is, waiting for a confirm; the program's log holds no diagnostic.
# Then the same run on a data set whose trigger pack cannot be found: the load stops at step 69 with one
# diagnostic, the bar never fills and the menu shows the failed-load message.
# usage: run_new_game.sh KELVRA_DATA LOADING_BAR_CHECK FRAME_TEXT_CHECK PROGRAM SCRIPT
set -uo pipefail
data_tool=$1
check=$2
text_check=$3
program=$4
script=$5
source "$(dirname "$0")/whole_program.sh" "$data_tool"

run() {
  rm -rf "$frames" && mkdir -p "$frames"
  rm -f "$log"
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy KELVRA_HOME=$home KELVRA_FRAME_DUMP=$frames \
    KELVRA_INPUT_SCRIPT=$script timeout 90 "$program"
  local rc=$?
  [ $rc -eq 0 ] || fail "exit code $rc"
  mapfile -t names < <(cd "$frames" && ls frame*.png | sort)
  [ "${#names[@]}" -gt 700 ] || fail "only ${#names[@]} frames were dumped"
}

# The bar's filled columns from frame 500 on, in picture rows 340..410 from x 140 (the plain bar and the
# sprite bar alike): first and last frame that show it, and its widest.
bar() {
  mapfile -t widths < <(cd "$frames" && "$check" 140 340 380 70 "${names[@]:500}") ||
    fail "the frames could not be checked"
  first=-1 full=-1 widest=0
  local last=0
  for i in "${!widths[@]}"; do
    local w=${widths[$i]}
    [ "$w" -gt "$widest" ] && widest=$w
    if [ "$w" -gt 0 ]; then
      [ $first -lt 0 ] && first=$i
      [ "$w" -ge "$last" ] || fail "the bar shrank at frame $((500 + i)): $last then $w columns"
      last=$w
      full=$i
    fi
  done
  [ $first -ge 0 ] || fail "no loading bar was shown"
}

run
bar
# 83 load steps, one a frame: the bar shows for about as many frames and ends within the last few of
# its 351 columns.
shown=$((full - first + 1))
[ $shown -ge 75 ] && [ $shown -le 100 ] || fail "the bar showed for $shown frames, not about 83"
[ "$widest" -ge 340 ] || fail "the bar never filled: $widest columns at most"
# Waiting for the confirm: from a few frames after the bar on, every frame is the same picture.
still=$(cd "$frames" && md5sum "${names[@]:$((500 + full + 5))}" | cut -d' ' -f1 | sort -u | wc -l)
[ "$still" -eq 1 ] || fail "the page did not wait: $still different pictures after the load"
waiting=$("$text_check" "$frames/${names[$((500 + full + 10))]}" 15 180 610 60)
diagnostics=$(logged)
[ -z "$diagnostics" ] || fail "the log holds diagnostics: $diagnostics"

# The archive's index names the pack without its '/': one letter changed, the game cannot find it.
archive=$home/quellmar/kelvra/data.bar
offset=$(grep -boa -m1 "triggers" "$archive" | head -1 | cut -d: -f1)
[ -n "$offset" ] || fail "the data set has no trigger pack"
printf 'X' | dd of="$archive" bs=1 seek=$((offset + 7)) conv=notrunc 2>/dev/null
run
bar
[ "$widest" -lt 340 ] || fail "a failed load filled the bar"
stops=$(logged | grep -c "^Load kind 3 stopped: step 69 failed")
[ "$stops" -eq 1 ] || fail "$stops stop diagnostics for the failed load, not 1"
message=$("$text_check" "$frames/${names[$((500 + full + 30))]}" 15 180 610 60)
[ "${message%% *}" -gt 0 ] && [ "$message" != "$waiting" ] || fail "the menu shows no failed-load message"
echo "ok"
