#!/usr/bin/env bash
# Configures and builds the project into build/ (Release with debug info).
# Extra arguments go to the configure step (e.g. -DTESMIRA_SANITIZE=ON).
# Compiles through ccache when it is installed; the cache is keyed on paths
# relative to the clone, so a second clone on the same machine reuses it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TESMIRA_BUILD_DIR:-$root/build}"
launcher=()
if command -v ccache >/dev/null 2>&1; then
  export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
  export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-12G}"
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" "$@" >/dev/null
cmake --build "$build" --parallel "${TESMIRA_JOBS:-$(nproc)}"
