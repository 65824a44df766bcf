#!/usr/bin/env bash
# The toolkits that the peers benchmark compares Vorn with, from Debian's packages, and the X
# libraries it watches the screen and clicks with. Only for benchmarks: the build and the tests
# do not need them. Does nothing when all are present; fails (and the benchmark skips the peers it
# cannot import) when they cannot be installed.
set -euo pipefail

PACKAGES=(
  python3-pyqt6 python3-pyqt6.qtquick qml6-module-qtquick-controls qml6-module-qtquick-window
  python3-tk
  libx11-6 libxdamage1 libxtst6
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null 2>&1 || { echo "not root and no sudo: cannot install ${missing[*]}" >&2; exit 1; }
  SUDO="sudo -n"
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
