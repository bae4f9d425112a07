#!/usr/bin/env bash
# Installs the Debian packages the build, the game and the tests need; quiet when none is missing.
set -euo pipefail
packages=(
  cmake ninja-build g++ pkg-config clang libclang-rt-14-dev
  libsdl2-dev libpng-dev zlib1g-dev libvorbisidec-dev libfreetype-dev fonts-dejavu-core
  liblzma-dev lzma-alone nlohmann-json3-dev vorbis-tools
  libgtest-dev libgmock-dev libbenchmark-dev libgc-dev xvfb xauth xdg-utils
)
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
