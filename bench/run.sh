#!/usr/bin/env bash
# Runs every benchmark built into <build>/bench.
set -euo pipefail
build="${1:-build}"
shopt -s nullglob
status=0
for b in "$build"/bench/*; do
  [ -x "$b" ] && [ -f "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" || status=1
done
exit $status
