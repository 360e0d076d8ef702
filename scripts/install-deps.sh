#!/usr/bin/env bash
# Installs the Debian 12 packages the program and its tests need (only the
# missing ones; does nothing when all are present).
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev libqt6sql6-sqlite libsqlite3-dev qt6-charts-dev libqt6opengl6-dev libgl-dev
  qt6-translations-l10n
  libshp-dev libfreexl-dev libquazip1-qt6-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  fonts-liberation2 fonts-wqy-microhei
  python3 python3-openpyxl
  # localedef and the locale sources: the tests make a German and a Russian
  # locale (a decimal comma) with them
  locales
  clang-format clang-tidy
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
