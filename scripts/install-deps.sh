#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need.
# Idempotent: does nothing when everything is already there.
set -euo pipefail

PACKAGES=(
  cmake ninja-build g++ make pkg-config git
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-odbc
  qt6-websockets-dev qt6-httpserver-dev qt6-speech-dev libqt6texttospeech6
  qt6-webengine-dev libgl-dev
  qcoro-qt6-dev nlohmann-json3-dev libsodium-dev libsqlite3-dev sqlite3
  libcups2-dev cups-daemon cups-client
  unixodbc-dev tdsodbc libsqliteodbc
  fonts-noto-core fonts-noto-color-emoji
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb openssl dbus-daemon
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null; then
    echo "Installing packages needs root: run this once as root, or install sudo." >&2
    exit 1
  fi
  SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends "${missing[@]}"
