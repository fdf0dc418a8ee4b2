#!/usr/bin/env bash
# Installs the Debian packages Tesmira needs to build, test and run.
# Idempotent: only what is missing is installed. Works as root or through sudo.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config ccache
  qt6-base-dev qt6-base-dev-tools libqt6printsupport6 libgl-dev
  libsqlite3-dev sqlite3
  libxlsxwriter-dev
  libcurl4-openssl-dev libssl-dev openssl
  pdftk-java poppler-utils unzip libxml2-utils
  fonts-liberation fontconfig
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  qt6-translations-l10n
  xvfb xauth xdg-utils
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Instalando paquetes: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  SUDO=()
elif command -v sudo >/dev/null 2>&1; then
  SUDO=(sudo)
else
  echo "Se necesitan permisos de administrador (root o sudo) para instalar: ${missing[*]}" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -qq
"${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
