#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need. Safe to run again:
# it asks dpkg first and only touches apt when something is missing.
#   scripts/deps.sh          packages to build and run the game
#   scripts/deps.sh --test   also the packages the tests use
set -euo pipefail

pkgs=(build-essential cmake ninja-build pkg-config liballegro4-dev libx11-dev libvorbis-dev)
if [ "${1:-}" = "--test" ]; then
  pkgs+=(libgtest-dev libbenchmark-dev clang libclang-rt-dev valgrind
         xvfb xdotool x11-apps x11-utils imagemagick alsa-utils sound-theme-freedesktop
         sox python3)
fi

missing=()
for p in "${pkgs[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "deps: everything is installed"
  exit 0
fi

echo "deps: missing: ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then
    SUDO=sudo
  else
    echo "deps: not root; run as root:" >&2
    echo "  apt-get update && apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
else
  SUDO=
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends "${missing[@]}"
