#!/bin/sh
# SPDX-License-Identifier: MIT
# editor-demo.sh [WORKDIR]: runs the demo host editor with LUMAREX. It shows a window's menu
# bar before and after the editor's REXX profile adds a Tools menu, chooses two of the new
# items, and shows what their macros printed and wrote. It runs the lumar-host found on PATH
# (an install, or `make demo`), else the one in build/bin beside this folder, with that
# build's lib/ on the loader's path. The macros write into WORKDIR/editor-demo, or into a
# scratch directory removed at the end.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
host=$(command -v lumar-host || true)
if [ -z "$host" ]; then
    host=$here/../build/bin/lumar-host
    export LD_LIBRARY_PATH="$here/../build/lib${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
fi
if [ ! -x "$host" ]; then
    echo "editor-demo.sh: no lumar-host on PATH or in build/bin (run make build first)" >&2
    exit 1
fi
if [ $# -gt 0 ]; then
    work=$1
else
    work=$(mktemp -d "${TMPDIR:-/tmp}/editor-demo.XXXXXX")
    trap 'rm -rf "$work"' EXIT
fi
mkdir -p "$work/editor-demo"
cd "$work/editor-demo"

"$host" \
    --note "== The editor opens window 1. Its menu bar before any profile has run:" \
    --open --print 1 \
    --note "" --note "== The editor runs its REXX profile, which adds items through LUMAREX:" \
    --profile "$here/editor-demo-profile.rexx" \
    --note "" --note "== Window 2, opened now, has them (Tools goes in front of Help):" \
    --open --print 2 \
    --note "" --note "== Choosing Tools > Hello (command 1500) in window 2:" \
    --command 2 1500 --wait \
    --note "" --note "== Choosing Tools > Stamp the window (command 1502) in window 2:" \
    --command 2 1502 --wait \
    --note "" --note "== Window 1 was open before the profile ran: the command is the editor's own there:" \
    --command 1 1500 --wait

echo
echo "== The stamp file the macro left:"
for stamp in stamp-*.txt; do
    echo "$stamp: $(cat "$stamp")"
done
