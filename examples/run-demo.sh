#!/bin/sh
# Runs the examples a new user runs first, each in a scratch folder of its own, and prints what
# each did. Expects LD_LIBRARY_PATH to hold the build's lib/ and BUILD the build folder.
set -e
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/rexx-demo.XXXXXX")
trap 'rm -rf "$work"' EXIT

for example in compress-demo.rexx uuencode-demo.rexx; do
    [ -f "$here/$example" ] || continue
    echo "=== $example"
    mkdir -p "$work/${example%.rexx}"
    regina "$here/$example" "$work/${example%.rexx}"
    echo
done
if [ -f "$here/editor-demo.sh" ]; then
    echo "=== editor-demo.sh"
    sh "$here/editor-demo.sh" "$work"
fi
