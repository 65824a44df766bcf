#!/usr/bin/env bash
# Runs the example app; replaced by the real launcher once the Python side exists.
set -euo pipefail
echo "The example app is not available yet: the client and its Python side are still being built." >&2
exit 1
