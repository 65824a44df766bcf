#!/usr/bin/env bash
# Runs every benchmark of the build folder; each prints "BENCH <name> <value> <unit>" and
# "RATIO <name> <value>" lines. Benchmarks that look at frames run under xvfb-run (bench_peers
# starts its own private X server).
set -uo pipefail
build_dir="${1:-build}"
status=0
shopt -s nullglob
for bench in "$build_dir"/bench/bench_*; do
  [ -x "$bench" ] || continue
  echo "== $(basename "$bench")"
  if [[ "$(basename "$bench")" == bench_ui* ]]; then
    xvfb-run -a -s "-screen 0 1280x1024x24" "$bench" || status=1
  else
    QT_QPA_PLATFORM=offscreen "$bench" || status=1
  fi
done
exit $status
