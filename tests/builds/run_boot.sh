#!/usr/bin/env bash
# Runs kelvra_vga headless over a fresh data set from start-up past the title and checks the dumped
# frames: the logo, the two splash screens, the loading bar and the sound question of the title,
# in that order. Then a data set without the math pack, and one whose layout pack is damaged: each time
# the program stops with one message naming the pack and what is wrong.
# The run lasts long enough for a loaded machine to reach the last screen.
# usage: run_boot.sh KELVRA_DATA BOOT_FRAMES_CHECK PROGRAM SOURCE_TREE
set -uo pipefail
data_tool=$1
check=$2
program=$3
sources=$4
source "$(dirname "$0")/whole_program.sh" "$data_tool"
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy KELVRA_HOME=$home KELVRA_FRAME_DUMP=$frames \
  KELVRA_QUIT_AFTER_MS=20000 timeout 120 "$program"
rc=$?
[ $rc -eq 0 ] || fail "exit code $rc"
"$check" "$frames" || fail "the dumped frames do not show the start-up screens in order"
# The first start writes the save record's defaults.
record=$home/quellmar/kelvra/rms_kelvra.dat_rec1.dat
[ -f "$record" ] || fail "no save record after the first start"
[ "$(stat -c %s "$record")" -eq 147 ] || fail "the save record holds $(stat -c %s "$record") bytes, not 147"

# Without the math pack: a failing exit code, the message on standard error and in one message box.
mkdir -p "$work/src"
cp -r "$sources/data" "$work/src/data"
sed -i '/"\/math"/d' "$work/src/data/dataset.json"
nomath=$work/nomath
"$data_tool" --source "$work/src" "$nomath/quellmar/kelvra" >/dev/null || fail "kelvra-data could not build the data set without /math"
log=$nomath/quellmar/kelvra/log.txt
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy KELVRA_HOME=$nomath KELVRA_QUIT_AFTER_MS=20000 \
  timeout 60 "$program" >/dev/null 2>"$work/stderr.txt"
rc=$?
[ $rc -ne 0 ] && [ $rc -ne 124 ] || fail "without the math pack: exit code $rc"
grep -q -F 'pack "/math" entry 0' "$work/stderr.txt" || fail "standard error says: $(cat "$work/stderr.txt")"
grep -q -F "$nomath/quellmar/kelvra/data.bar" "$work/stderr.txt" || fail "the message names no archive"
[ "$(grep -c '^Message box' "$log")" -eq 1 ] || fail "not exactly one message box"

# A damaged layout pack (its first screen holds an unknown record type): the title stops the program.
rm -rf "$work/src/data"
cp -r "$sources/data" "$work/src/data"
sed -i 's|{ "name": "/layouts", "kind": "layout", "source": "layouts/layouts.json"|{ "name": "/layouts", "kind": "pack", "source": "bad_layouts.json"|' \
  "$work/src/data/dataset.json"
grep -q 'bad_layouts' "$work/src/data/dataset.json" || fail "the layout entry of the manifest was not replaced"
echo '{ "entries": [ { "bytes": [1, 0, 0, 0, 0, 0, 5, 10] } ] }' >"$work/src/data/bad_layouts.json"
badlayout=$work/badlayout
"$data_tool" --source "$work/src" "$badlayout/quellmar/kelvra" >/dev/null || fail "kelvra-data could not build the data set with a damaged layout pack"
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy KELVRA_HOME=$badlayout KELVRA_QUIT_AFTER_MS=20000 \
  timeout 60 "$program" >/dev/null 2>"$work/stderr.txt"
rc=$?
[ $rc -ne 0 ] && [ $rc -ne 124 ] || fail "with a damaged layout pack: exit code $rc"
grep -q -F 'pack "/layouts" screen 0, byte 7: record type 10 is unknown' "$work/stderr.txt" ||
  fail "standard error says: $(cat "$work/stderr.txt")"
[ "$(grep -c '^Message box' "$badlayout/quellmar/kelvra/log.txt")" -eq 1 ] || fail "not exactly one message box"
echo "ok"
