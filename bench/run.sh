#!/usr/bin/env bash
# Runs every benchmark built into <build>/bench. The imports of every format
# are measured at 1, 10 and 30 MB (with the Capture export of the imported
# Y-ZAN schematic beside its import), and their table is written to
# bench/IMPORTS.md beside this script (with the machine and the date).
set -euo pipefail
build="${1:-build}"
here="$(cd "$(dirname "$0")" && pwd)"
shopt -s nullglob
status=0
for b in "$build"/bench/*; do
  [ -x "$b" ] && [ -f "$b" ] || continue
  echo "== $(basename "$b")"
  case "$(basename "$b")" in
    import_formats_bench) "$b" --mb 1,10,30 --table "$here/IMPORTS.md" || status=1 ;;
    import_formats_files) ;;  # writes input files for comparisons; no measure
    *) "$b" || status=1 ;;
  esac
done
exit $status
