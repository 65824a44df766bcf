#!/usr/bin/env bash
# Installs every Debian package the project needs; does nothing when all are present.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config ccache git
  qt6-base-dev qt6-base-dev-tools qt6-declarative-dev qt6-declarative-dev-tools
  qt6-websockets-dev qt6-svg-dev libqt6svg6 qt6-image-formats-plugins qt6-shadertools-dev
  qml6-module-qtqml-workerscript qml6-module-qtquick qml6-module-qtquick-window
  qml6-module-qtquick-templates qml6-module-qtquick-controls qml6-module-qtquick-layouts
  qml6-module-qtquick-shapes qml6-module-qttest qml6-module-qtquick-dialogs
  dbus dbus-daemon dbus-bin
  libgl-dev libvulkan-dev libxkbcommon-dev
  libzip-dev libmd4c-dev libmd4c-html0-dev
  python3 python3-dev libpython3.11-dev python3-msgpack python3-pytest
  python3-venv python3-setuptools python3-wheel
  libmsgpack-cxx-dev
  xvfb xauth fonts-dejavu-core fonts-roboto x11-utils jwm xdotool libxcb1-dev dbus-daemon dbus-bin
  libgl1-mesa-dri libglx-mesa0 libxkbcommon-x11-0 libxcb-cursor0
  clang libclang-rt-dev
  nodejs npm
)

missing=()
for p in "${PACKAGES[@]}"; do
  # Some machines carry a Node.js build that bundles npm (and conflicts with Debian's npm).
  if [ "$p" = npm ] && command -v npm >/dev/null 2>&1; then
    continue
  fi
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The npm packages that the build embeds (pinned, checked), once npm is there.
bash "$(dirname "$0")/npm-vendor.sh"
