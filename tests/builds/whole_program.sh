# Shared set-up of the whole-program checks, sourced with the data builder as its argument: a private
# work folder removed at exit, a fresh data set under $home made for the program, the program's log path
# and fail(); $variant_args are the builder's arguments for the program's own set.
# usage: source whole_program.sh KELVRA_DATA [PROGRAM]
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
home=$work/home
frames=$work/frames
mkdir -p "$home" "$frames"
log=$home/quellmar/kelvra/log.txt
fail() { echo "FAIL: $*"; [ -f "$log" ] && cat "$log"; exit 1; }
case "$(basename "${2:-kelvra_vga}")" in
  kelvra_qvga*) variant_args=(--variant qvga); other_args=(--variant vga) ;;
  *) variant_args=(); other_args=(--variant qvga) ;;
esac
"$1" "${variant_args[@]}" "$home/quellmar/kelvra" >/dev/null || fail "kelvra-data could not build the data set"
# Runs a program headless over the data set with frame dumps and an input script; fails on a non-zero
# exit. A runner that sets $frame_ms runs it on the fixed game clock of that many milliseconds a frame
# (KELVRA_FRAME_MS); without it the game follows the wall clock.
# usage: run_scripted PROGRAM SCRIPT TIMEOUT_SECONDS
run_scripted() {
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy KELVRA_HOME=$home KELVRA_FRAME_DUMP=$frames \
    KELVRA_INPUT_SCRIPT=$2 KELVRA_FRAME_MS=${frame_ms:-} timeout "$3" "$1"
  local rc=$?
  [ $rc -eq 0 ] || fail "exit code $rc"
}
# The dump of frame n.
frame() { printf '%s/frame%06d.png' "$frames" "$1"; }
# What the program logged between the MIDlet's start and its close, blank lines left out, and the trace of
# a collection held in a thread's sleep (whether one falls there is the wall clock's doing).
logged() {
  sed -n '/^Application::startApp/,/^Application::close/p' "$log" | grep -v '^Application::' |
    grep -v '^java_lang_Thread::sleep(): thread 0x[0-9A-F]* \(suspending\.\.\.\|is awake\)$' | grep -v '^$'
}
