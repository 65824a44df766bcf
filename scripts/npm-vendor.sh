#!/usr/bin/env bash
# Fetches the npm packages that the build embeds, pinned by version and checked against a known
# SHA-256, into .deps/npm/<name>-<version>.tgz; does nothing for those already there. Called by
# deps.sh, and by CMake when a build directory is configured without `make deps`.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
DEST="$ROOT/.deps/npm"

# name version sha256 of the packed tarball
PACKAGES=(
  "highlight.js 11.9.0 db2a70542f61a7ee55c82d7fa13a5a4ec3df690fb1c9476c0d7b8500d4bfab30"
)

mkdir -p "$DEST"
for entry in "${PACKAGES[@]}"; do
  read -r name version sha <<<"$entry"
  file="$DEST/$name-$version.tgz"
  if [ -f "$file" ] && echo "$sha  $file" | sha256sum -c --quiet - >/dev/null 2>&1; then
    continue
  fi
  tmp="$(mktemp -d)"
  (cd "$tmp" && npm pack --silent "$name@$version" >/dev/null)
  if ! echo "$sha  $tmp/$name-$version.tgz" | sha256sum -c --quiet - >/dev/null 2>&1; then
    echo "npm-vendor: $name $version does not match its pinned hash; not used" >&2
    rm -rf "$tmp"
    exit 1
  fi
  mv "$tmp/$name-$version.tgz" "$file"
  rm -rf "$tmp"
done
