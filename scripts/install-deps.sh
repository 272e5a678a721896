#!/usr/bin/env bash
# Installs the Debian packages needed to build, run, test and benchmark Skyecholog.
# Safe to run again: it installs only what is missing.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-multimedia-dev libqt6opengl6-dev qt6-translations-l10n
  libqcustomplot-dev libqcustomplot2.1-qt6
  libsimpleini-dev libsndfile1-dev libsoxr-dev libcivetweb-dev
  libgtest-dev libgmock-dev libbenchmark-dev libfftw3-dev
  clang libclang-rt-dev clang-format
  pulseaudio pulseaudio-utils
  fonts-dejavu-core
  xvfb xauth x11-utils x11-apps xdotool imagemagick
  dbus at-spi2-core python3-pyatspi openbox
  chromium python3
  desktop-file-utils lintian man-db groff-base dpkg-dev file librsvg2-bin strace
  sox gnuplot-nox
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q >&2
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}" >&2
