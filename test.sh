#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UBSan and runs every test, then gives each fuzz target
# a short bounded run on its seed corpus.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/deps.sh game tests
jobs=$(nproc)
fuzz_seconds=${KELVRA_FUZZ_SECONDS:-15}

cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKELVRA_SANITIZE=ON >/dev/null
cmake --build build-test -j "$jobs"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
ctest --test-dir build-test -j "$jobs" --output-on-failure --timeout 300

# The sound file player's workers and the pools shared by threads under ThreadSanitizer: their tests
# and what they link, nothing more.
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKELVRA_TSAN=ON -DKELVRA_BENCH=OFF >/dev/null
cmake --build build-tsan -j "$jobs" --target sound_player_tsan_tests pool_tsan_tests
TSAN_OPTIONS=halt_on_error=1 SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy build-tsan/tests/sound_player_tsan_tests
TSAN_OPTIONS=halt_on_error=1 SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy build-tsan/tests/pool_tsan_tests

# Fuzz targets need clang's libFuzzer.
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKELVRA_FUZZ=ON \
  -DKELVRA_TESTS=OFF -DKELVRA_BENCH=OFF >/dev/null
cmake --build build-fuzz -j "$jobs" --target fuzz_all
# Each target runs on one core, so they all run at once.
fuzz_one() {
  local target=$1 name corpus seeds
  name=$(basename "$target")
  corpus=build-fuzz/corpus/${name#fuzz_}
  rm -rf "$corpus" && mkdir -p "$corpus"
  seeds=build-fuzz/tests/fuzz/${name#fuzz_}_seeds
  if [ -x "$seeds" ]; then "$seeds" "$corpus" >/dev/null; fi
  "$target" -max_total_time="$fuzz_seconds" -print_final_stats=0 "$corpus" >"build-fuzz/$name.log" 2>&1
}
fuzz_pids=()
fuzz_names=()
for target in build-fuzz/tests/fuzz/fuzz_*; do
  echo "fuzzing $(basename "$target") for ${fuzz_seconds}s"
  fuzz_one "$target" &
  fuzz_pids+=($!)
  fuzz_names+=("$(basename "$target")")
done
fuzz_failed=0
for i in "${!fuzz_pids[@]}"; do
  if ! wait "${fuzz_pids[$i]}"; then
    name=${fuzz_names[$i]}
    echo "FAILED: $name (see build-fuzz/$name.log)"
    tail -40 "build-fuzz/$name.log"
    fuzz_failed=1
  fi
done
exit $fuzz_failed
