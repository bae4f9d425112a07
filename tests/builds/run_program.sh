#!/usr/bin/env bash
# Runs a whole program headless over a fresh data set: start-up, main loop, repaints, frame dumps and
# the shut-down on the quit timer; then a second start while the first runs; then, when xvfb-run is
# there, once more in a real (virtual) X window. First of all, a start without the data set.
# usage: run_program.sh KELVRA_DATA PROGRAM
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
data_tool=$1
program=$2
source "$(dirname "$0")/whole_program.sh" "$data_tool" "$program"

# 0. A first start before the data set was built: the reason on the terminal and a failing exit code.
empty=$work/empty
mkdir -p "$empty"
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy KELVRA_HOME=$empty KELVRA_QUIT_AFTER_MS=3000 \
  timeout 60 "$program" >/dev/null 2>"$work/stderr.txt"
rc=$?
[ $rc -ne 0 ] && [ $rc -ne 124 ] || fail "without data.bar: exit code $rc"
missing=$(grep -F "$empty/quellmar/kelvra/data.bar" "$work/stderr.txt" | grep -F "./run.sh" |
  grep -F "kelvra-data ${variant_args[*]:+${variant_args[*]} }$empty/quellmar/kelvra")
[ -n "$missing" ] || fail "without data.bar, standard error says: $(cat "$work/stderr.txt")"

# 0b. The other program's data set in the folder: one line on the terminal, naming the builder call
# that writes this program's set, and a failing exit code.
other=$work/other
"$data_tool" "${other_args[@]}" "$other/quellmar/kelvra" >/dev/null || fail "kelvra-data could not build the other set"
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy KELVRA_HOME=$other KELVRA_QUIT_AFTER_MS=3000 \
  timeout 60 "$program" >/dev/null 2>"$work/stderr.txt"
rc=$?
[ $rc -ne 0 ] && [ $rc -ne 124 ] || fail "with the other program's data set: exit code $rc"
[ "$(wc -l <"$work/stderr.txt")" -eq 1 ] || fail "with the other program's data set: $(cat "$work/stderr.txt")"
grep -q -F "kelvra-data ${variant_args[*]:+${variant_args[*]} }$other/quellmar/kelvra" "$work/stderr.txt" ||
  fail "with the other program's data set, standard error says: $(cat "$work/stderr.txt")"
# kelvra_qvga never redirects its output: its lines are read from standard output instead of the log,
# and no log file may appear.
one_thread=0
case "$(basename "$program")" in kelvra_qvga*) one_thread=1 ;; esac
device_log=$log
[ $one_thread -eq 1 ] && log=$work/out.txt

# 1. Headless run ended by the quit timer.
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy KELVRA_HOME=$home KELVRA_FRAME_DUMP=$frames \
  KELVRA_QUIT_AFTER_MS=3000 timeout 60 "$program" > "$work/out.txt"
rc=$?
[ $rc -eq 0 ] || fail "exit code $rc"
count=$(find "$frames" -name 'frame*.png' | wc -l)
[ "$count" -gt 5 ] || fail "only $count frames"
if [ $one_thread -eq 1 ]; then
  [ -f "$device_log" ] && fail "kelvra_qvga created $device_log"
  grep -q -x -F "WARNING: multithread not supported" "$log" || fail "no warning on starting the game's thread"
  # Every dump is the 320 x 240 device screen (PNG width and height, big-endian, at bytes 16 to 23).
  for png in "$frames"/frame*.png; do
    size=$(od -A n -t u1 -j 16 -N 8 "$png" | tr -s ' ')
    [ "$size" = " 0 0 1 64 0 0 0 240" ] || fail "$(basename "$png") is not 320 x 240: $size"
  done
fi
expected=("InitInstance: SHFullscreen returned 1." "ApplicationImpl::openDisplay(GDI): Using GDI display type."
  "new MemoryManagers" "new ObjectManager" "new StaticClass" "Application::init" "m_screenGraphics"
  "Application::startApp" "Application::close" "Application::destoryMIDlet")
line=0
for text in "${expected[@]}"; do
  found=$(grep -n -F -x -- "$text" "$log" | head -1 | cut -d: -f1)
  [ -n "$found" ] || fail "log lacks '$text'"
  [ "$found" -gt "$line" ] || fail "'$text' out of order"
  line=$found
done

# 2. A second start while the first runs: it exits 0 at once and leaves the first one's log alone.
rm -f "$log"
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy KELVRA_HOME=$home KELVRA_QUIT_AFTER_MS=4000 \
  timeout 60 "$program" > "$work/first.txt" &
first=$!
[ $one_thread -eq 1 ] && log=$work/first.txt
for _ in $(seq 1 200); do grep -q -F "Application::startApp" "$log" 2>/dev/null && break; sleep 0.05; done
grep -q -F "Application::startApp" "$log" || fail "the first instance did not start"
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy KELVRA_HOME=$home KELVRA_QUIT_AFTER_MS=4000 timeout 30 "$program" \
  > "$work/second.txt"
rc=$?
[ $rc -eq 0 ] || fail "the second instance exited with $rc"
grep -q -F "Application::startApp" "$log" || fail "the second instance emptied the log"
[ "$(grep -c -F "InitInstance" "$log")" -eq 1 ] || fail "the second instance started a window"
wait $first
rc=$?
[ $rc -eq 0 ] || fail "the first instance exited with $rc"
grep -q -F "Application::close" "$log" || fail "the first instance did not close"

# 3. A real window under a virtual X server.
if command -v xvfb-run >/dev/null 2>&1; then
  rm -f "$frames"/*
  env -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy \
    LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$here/lsan.supp:print_suppressions=0" KELVRA_HOME=$home KELVRA_FRAME_DUMP=$frames \
    KELVRA_QUIT_AFTER_MS=3000 timeout 60 xvfb-run -a "$program"
  rc=$?
  [ $rc -eq 0 ] || fail "exit code $rc under xvfb-run"
  count=$(find "$frames" -name 'frame*.png' | wc -l)
  [ "$count" -gt 5 ] || fail "only $count frames under xvfb-run"
  # kelvra_qvga's window shows its screen upright at a whole multiple of 320 x 240.
  if [ $one_thread -eq 1 ] && command -v xwininfo >/dev/null 2>&1; then
    env -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy \
      LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$here/lsan.supp:print_suppressions=0" \
      KELVRA_HOME=$home KELVRA_QUIT_AFTER_MS=4000 PROGRAM="$program" timeout 60 xvfb-run -a bash -c \
      '"$PROGRAM" >/dev/null & for _ in $(seq 1 60); do
         xwininfo -root -tree | grep -F "Quellmar - Kelvra" && break; sleep 0.1; done; wait' > "$work/tree.txt"
    size=$(grep -o -E '[0-9]+x[0-9]+\+' "$work/tree.txt" | head -1 | tr -d '+')
    w=${size%x*}
    h=${size#*x}
    [ -n "$size" ] && [ $((w % 320)) -eq 0 ] && [ $((h % 240)) -eq 0 ] && [ $((w / 320)) -eq $((h / 240)) ] ||
      fail "the window is '$size': $(cat "$work/tree.txt")"
  fi
else
  echo "xvfb-run not installed: the X window run is skipped"
fi
echo "ok"
