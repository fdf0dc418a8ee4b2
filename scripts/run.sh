#!/usr/bin/env bash
# Installs what is missing, builds, prepares a settings file and data folder of
# its own under build/run/, and starts Tesmira (under Xvfb when there is no display).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TESMIRA_BUILD_DIR:-$root/build}"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"

run="$build/run"
export XDG_CONFIG_HOME="$run/config"
export XDG_DATA_HOME="$run/share"
mkdir -p "$XDG_CONFIG_HOME/zeb" "$XDG_DATA_HOME/zeb" "$run/Datos"
chmod 700 "$run/Datos"
ini="$XDG_CONFIG_HOME/zeb/ZEB.INI"
if [ ! -f "$ini" ]; then
  printf '[General]\r\nPathAplicacion=%s/programa/\r\nPathDatos=%s/Datos/\r\nNombreEmpresa=Asesoría de prueba\r\n' \
    "$build" "$run" | iconv -f UTF-8 -t WINDOWS-1252 > "$ini"
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ "${QT_QPA_PLATFORM:-}" != "offscreen" ]; then
  exec xvfb-run -a "$build/tesmira" "$@"
fi
exec "$build/tesmira" "$@"
