#!/usr/bin/env bash
# Installs every Debian package that building, testing and running the program needs,
# skipping the ones already installed.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite qt6-qpa-plugins libqt6printsupport6
  libgl-dev libxkbcommon-dev libxcb1-dev libxcb-ewmh-dev
  libsqlite3-dev libcurl4-openssl-dev libarchive-dev libjpeg-dev
  libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev
  fonts-liberation2 fonts-dejavu-core fonts-comic-neue
  poppler-utils desktop-file-utils
  xvfb openbox
  python3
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

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
