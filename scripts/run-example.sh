#!/usr/bin/env bash
# `make run`: runs the gallery example in the client. Without a display it runs under xvfb-run,
# saves a screenshot of the first page to BUILD_DIR/run.png, prints the path and exits.
set -euo pipefail
BUILD_DIR=${1:-build}
ROOT=$(cd "$(dirname "$0")/.." && pwd)
case "$BUILD_DIR" in /*) ;; *) BUILD_DIR="$ROOT/$BUILD_DIR" ;; esac
PYTHON=/usr/bin/python3
[ -x "$PYTHON" ] || PYTHON=python3
export PYTHONPATH="$ROOT/python${PYTHONPATH:+:$PYTHONPATH}"
export VORN_CLIENT="${VORN_CLIENT:-$BUILD_DIR/vorn}"
if [ ! -x "$VORN_CLIENT" ]; then
  echo "The client $VORN_CLIENT is not built; run make build first." >&2
  exit 1
fi
APP="$ROOT/examples/gallery/main.py"
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$PYTHON" -m vorn run "$APP"
fi
SHOT="$BUILD_DIR/run.png"
rm -f "$SHOT"
echo "No display: running the gallery under xvfb-run and saving a screenshot of its first page." >&2
xvfb-run -a -s "-screen 0 1280x900x24" "$PYTHON" -m vorn run "$APP" --screenshot "$SHOT"
if [ -s "$SHOT" ]; then
  echo "$SHOT"
else
  echo "No screenshot was saved: the client could not take one (see above)." >&2
  exit 1
fi
