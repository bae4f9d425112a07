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
