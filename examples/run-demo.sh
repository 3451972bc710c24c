#!/usr/bin/env bash
# The demo of the host: quorin loads the server plug-ins of its System folder
# and runs one process of the example server HelloServer by name, with a
# parameter text, then prints what the process changed.
#
# Usage: examples/run-demo.sh <build folder>
#
# Until the first importer is built this is what there is to show: the host
# and the server convention every plug-in of the system follows.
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
