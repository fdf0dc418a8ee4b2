#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test; then builds the tests
# again under AddressSanitizer and UBSan (into build-asan/) and runs them there.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TESMIRA_BUILD_DIR:-$root/build}"
asan="${TESMIRA_ASAN_BUILD_DIR:-$root/build-asan}"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
jobs="${TESMIRA_JOBS:-$(nproc)}"
(cd "$build" && ctest --output-on-failure --parallel "$jobs" --timeout 600)
TESMIRA_BUILD_DIR="$asan" "$root/scripts/build.sh" -DTESMIRA_SANITIZE=ON
# LeakSanitizer's own walk over the threads crashes at the exit of the tests that open
# the forms panel from the main window, after they have passed: those run without it.
sin_fugas='^(ImpresosReales|ImportarReal)\.'
(cd "$asan" && ctest --output-on-failure --parallel "$jobs" --timeout 900 -E "$sin_fugas")
(cd "$asan" && ASAN_OPTIONS=detect_leaks=0 ctest --output-on-failure --parallel "$jobs" --timeout 900 -R "$sin_fugas")
