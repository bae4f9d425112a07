#!/usr/bin/env bash
# Installs the Debian packages that are missing; quiet when none is.
#   scripts/deps.sh game        what ./run.sh needs to build and run the game and its data builder
#   scripts/deps.sh game tests  that and what ./test.sh adds (clang for the fuzz targets, the test and
#                               benchmark libraries, a virtual X server)
set -euo pipefail
game_packages=(
  cmake ninja-build g++ pkg-config
  libsdl2-dev libpng-dev zlib1g-dev libvorbisidec-dev libfreetype-dev fonts-dejavu-core
  liblzma-dev nlohmann-json3-dev vorbis-tools xdg-utils
  libfluidsynth-dev libmpg123-dev timgm6mb-soundfont lame
)
test_packages=(
  clang libclang-rt-14-dev libgtest-dev libgmock-dev libbenchmark-dev libgc-dev xvfb xauth lzma-alone
)
[ $# -gt 0 ] || set -- game
packages=()
for set_name in "$@"; do
  case "$set_name" in
    game) packages+=("${game_packages[@]}") ;;
    tests) packages+=("${test_packages[@]}") ;;
    *) echo "usage: scripts/deps.sh [game] [tests]" >&2; exit 2 ;;
  esac
done
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  if [ "$(id -u)" -ne 0 ]; then
    SUDO=sudo
  else
    SUDO=
  fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
