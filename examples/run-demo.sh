#!/usr/bin/env bash
# The demo of the host: quorin loads the server plug-ins of its System folder
# and runs one process of the example server HelloServer by name, with a
# parameter text, then prints what the process changed.
#
# Usage: examples/run-demo.sh <build folder>
#
# Then the Y-ZAN importer Bastion imports the bundled example design and
# library with `quorin import`, and the demo prints what was written.
set -euo pipefail

BUILD=${1:-build}
INSTALL="$(cd "$BUILD" && pwd)/install"
QUORIN="$INSTALL/quorin"
if [ ! -x "$QUORIN" ]; then
  echo "run-demo: $QUORIN is not built; run 'make demo'" >&2
  exit 1
fi
if [ ! -e "$INSTALL/System/HelloServer.dll" ]; then
  echo "run-demo: the example server $INSTALL/System/HelloServer.dll is not built" >&2
  exit 1
fi

# The demo keeps its settings (registry store, options) out of ~/.quorin.
export QUORIN_HOME="$(cd "$BUILD" && pwd)/demo-home"

step() { printf '\n$ %s\n' "$1"; }

echo "Quorin host demo"
echo "  install folder: $INSTALL"
echo "  settings:       $QUORIN_HOME"
echo "  plug-ins:       $(cd "$INSTALL/System" && ls | tr '\n' ' ')"

step 'quorin --help'
"$QUORIN" --help

step 'quorin run "HelloServer:SayHello" "Name=World"'
"$QUORIN" run "HelloServer:SayHello" "Name=World"

# Process names are found without regard to case, as the host does.
step 'quorin run "helloserver:sayhello" "Name=Quorin"'
"$QUORIN" run "helloserver:sayhello" "Name=Quorin"

# A process that does not exist fails, and the host says why.
step 'quorin run "HelloServer:Wave"'
status=0
"$QUORIN" run "HelloServer:Wave" 2>&1 || status=$?
echo "(exit code $status)"

# The Y-ZAN importer on the bundled examples: each file goes into a project
# folder of its own under the demo's output folder.
if [ ! -e "$INSTALL/System/Bastion.IWZ" ]; then
  echo "run-demo: the Y-ZAN importer $INSTALL/System/Bastion.IWZ is not built" >&2
  exit 1
fi
EXAMPLES="$(cd "$(dirname "$0")" && pwd)/yzan"
OUT="$(cd "$BUILD" && pwd)/demo-out"
rm -rf "$OUT"
mkdir -p "$OUT"
cp "$EXAMPLES/demo-board.pcb" "$EXAMPLES/demo-parts.lia" "$OUT/"

step "quorin import demo-parts.lia demo-board.pcb --out $OUT"
"$QUORIN" import "$OUT/demo-parts.lia" "$OUT/demo-board.pcb" --out "$OUT"

step 'what was written'
(cd "$OUT" && find . -type f | sort)

step 'quorin dump "Imported demo-parts.lia/demo-parts.PcbLib"'
"$QUORIN" dump "$OUT/Imported demo-parts.lia/demo-parts.PcbLib"

step 'quorin dump "Imported demo-board.PrjPcb/demo-board.PcbDoc"'
"$QUORIN" dump "$OUT/Imported demo-board.PrjPcb/demo-board.PcbDoc"

step 'the log of the library import'
cat "$OUT/Imported demo-parts.lia/demo-parts.LOG"

# A picture of the imported board, as the PCB editor shows it.
step "quorin render \"Imported demo-board.PrjPcb/demo-board.PcbDoc\" --to $OUT/demo-board.png"
"$QUORIN" render "$OUT/Imported demo-board.PrjPcb/demo-board.PcbDoc" --to "$OUT/demo-board.png"
echo "The picture of the board: $OUT/demo-board.png"
