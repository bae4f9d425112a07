# Shared set-up of the whole-program checks, sourced with the data builder as its argument: a private
# work folder removed at exit, a fresh data set under $home, the program's log path and fail().
# usage: source whole_program.sh KELVRA_DATA
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
home=$work/home
frames=$work/frames
mkdir -p "$home" "$frames"
log=$home/quellmar/kelvra/log.txt
fail() { echo "FAIL: $*"; [ -f "$log" ] && cat "$log"; exit 1; }
"$1" "$home/quellmar/kelvra" >/dev/null || fail "kelvra-data could not build the data set"
