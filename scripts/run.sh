#!/usr/bin/env bash
# Installs what is missing, builds the game and its data, and starts it from
# the folder that holds DAT/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/deps.sh"
build="$root/build-game"
bash "$root/scripts/build.sh" "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
  -DBUILD_BENCHMARKS=OFF
if [ ! -x "$build/game/fellwanders" ]; then
  echo "run: the game is not built yet (only the engine exists so far)"
  exit 0
fi
cd "$build"
exec ./game/fellwanders
