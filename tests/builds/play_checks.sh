# Shared part of the play runs of level 1, sourced with the runner's arguments: the set-up of
# whole_program.sh, the program's headless run with the script, then frame names, the list of problems
# (every check runs; the run fails at the end with all that did not hold), measures of the dumped frames,
# the log's diagnostics, and the fall into the pit with the continue question and the way back to the
# checkpoint.
# A runner that sets $frame_ms before sourcing runs the program on the fixed game clock of that many
# milliseconds a frame (KELVRA_FRAME_MS); without it the game follows the wall clock. $run_seconds
# bounds the program's run (180 s unless set).
# usage: source play_checks.sh KELVRA_DATA PLAY_FRAMES_CHECK FRAME_TEXT_CHECK PROGRAM SCRIPT
check=$2
text_check=$3
source "$(dirname "${BASH_SOURCE[0]}")/whole_program.sh" "$1" "$4"
play_run() {
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy KELVRA_HOME=$home KELVRA_FRAME_DUMP=$frames \
    KELVRA_INPUT_SCRIPT=$5 KELVRA_FRAME_MS=${frame_ms:-} timeout ${run_seconds:-180} "$4"
}
# kelvra_qvga writes no log file: its lines are read from its standard output.
case "$(basename "$4")" in
  kelvra_qvga*) log=$work/out.txt; play_run "$@" > "$log" ;;
  *) play_run "$@" ;;
esac
rc=$?
[ $rc -eq 0 ] || fail "exit code $rc"
frame() { printf '%s/frame%06d.png' "$frames" "$1"; }
problems=()
problem() { problems+=("$*"); }
# One result a frame over frames FIRST to LAST; further arguments go to the checker before the frames.
measure() { # what x y width height first last [argument...]
  local names=() n
  for ((n = $6; n <= $7; ++n)); do names+=("$(frame "$n")"); done
  "$check" "$1" "$2" "$3" "$4" "$5" "${@:8}" "${names[@]}" || fail "frames $6 to $7 could not be measured"
}
text() { "$text_check" "$(frame "$1")" "${@:2}" || fail "frame $1 could not be checked"; }
finish() {
  [ ${#problems[@]} -eq 0 ] || fail "$(printf '%s; ' "${problems[@]}")"
  echo "ok"
}

# What the program logged between the MIDlet's start and its close, less the trace of a thread that a
# collection held in its sleep (whether one falls there is the wall clock's doing) and kelvra_qvga's
# warning on the game's thread, which it does not start.
diagnostics=$(sed -n '/^Application::startApp/,/^Application::close/p' "$log" | grep -v '^Application::' |
  grep -v '^java_lang_Thread::sleep(): thread 0x[0-9A-F]* \(suspending\.\.\.\|is awake\)$' |
  grep -v -x 'WARNING: multithread not supported' | grep -v '^$')
[ -z "$diagnostics" ] || problem "the log holds diagnostics: $diagnostics"

# The fall into the pit after the checkpoint, in $hero (the hero measure of frames $first on) and
# $opening (the opening measure of the lowest map row, the same frames), the hero standing with its shirt
# bottom at $ground: from frame index FROM on, the first frame from which the hero stays out of the
# picture for 20 frames is its fall ($fall); within 150 frames the continue question is up with "Yes"
# lit ($asked); after the answer the hero stands again ($back, its second frame standing: in the first
# the map may still be drawn at the view from before the restart) at the checkpoint, 112 pixels left of
# the pit's far edge (x 640 in the map; the hero may have walked on for a frame or two).
pit_fall() { # from
  local i j
  fall=-1 asked=-1 back=-1
  for ((i = $1; i + 20 < ${#hero[@]}; ++i)); do
    [ "${hero[$i]}" = none ] || continue
    for ((j = i; j < i + 20; ++j)); do [ "${hero[$j]}" = none ] || break; done
    if [ $j -eq $((i + 20)) ]; then fall=$i; break; fi
    i=$j
  done
  if [ $fall -lt 0 ]; then
    problem "the hero never fell into the pit"
    return
  fi
  for ((i = fall; i < fall + 150 && i < ${#hero[@]}; i += 2)); do
    local question answer
    question=$(text $((first + i)) 130 100 380 60)
    answer=$(text $((first + i)) 130 205 380 60 lit)
    if [ "${question%% *}" -ge 1000 ] && [ "${answer%% *}" -gt 0 ]; then asked=$i; break; fi
  done
  if [ $asked -lt 0 ]; then
    problem "no continue question after the fall (frame $((first + fall)))"
    return
  fi
  local standing=0
  for ((i = asked + 1; i < ${#hero[@]}; ++i)); do
    [ "${hero[$i]}" = none ] && continue
    [ "${hero[$i]#* }" -le $((ground + 2)) ] && [ "${hero[$i]#* }" -ge $((ground - 2)) ] || continue
    standing=$((standing + 1))
    if [ $standing -eq 2 ]; then back=$i; break; fi
  done
  if [ $back -lt 0 ]; then
    problem "the hero did not come back after the continue question (frame $((first + asked)))"
  elif [ "${opening[$back]}" = none ]; then
    problem "frame $((first + back)) shows no pit beside the hero"
  else
    local left width gap
    read -r left width <<< "${opening[$back]}"
    gap=$((left + width - ${hero[$back]% *}))
    [ $gap -ge 96 ] && [ $gap -le 120 ] ||
      problem "frame $((first + back)): the hero is $gap pixels left of the pit's far edge, not at the checkpoint (112)"
  fi
}
