#!/bin/sh
# SPDX-License-Identifier: MIT
# run-demo.sh [BUILD]: runs the examples a new user runs first, each in a scratch folder of
# its own, saying in one line before each what it shows. BUILD is the build folder (default:
# build/ beside this folder); its lib/ goes on the loader's path and its bin/ on PATH.
set -e
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
export LD_LIBRARY_PATH="$build/lib${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
export PATH="$build/bin:$PATH"
work=$(mktemp -d "${TMPDIR:-/tmp}/rexx-demo.XXXXXX")
trap 'rm -rf "$work"' EXIT

step() {
    echo
    echo "=== $*"
}

step "BRIMA from REXX: compress a file, restore it with its CRC checked, show both stems"
mkdir "$work/compress-demo"
regina "$here/compress-demo.rexx" "$work/compress-demo"

step "The brima command: compress, list, test and restore a file as gzip would"
mkdir "$work/brima-command"
(
    cd "$work/brima-command"
    seq 1 20000 > numbers.txt
    echo "\$ brima -v numbers.txt"
    brima -v numbers.txt
    echo "\$ brima -l numbers.txt.cmp"
    brima -l numbers.txt.cmp
    echo "\$ brima -tv numbers.txt.cmp"
    brima -tv numbers.txt.cmp
    echo "\$ brima -d numbers.txt.cmp      (numbers.txt exists: refused, exit status 1)"
    brima -d numbers.txt.cmp || echo "exit status $?"
    echo "\$ brima -dc numbers.txt.cmp | cmp - numbers.txt && echo identical"
    brima -dc numbers.txt.cmp | cmp - numbers.txt && echo identical
)

step "TALVENOR from REXX: uuencode a file and restore it from a text with mail headers"
mkdir "$work/uuencode-demo"
regina "$here/uuencode-demo.rexx" "$work/uuencode-demo"

if [ -f "$here/editor-demo.sh" ]; then
    step "LUMAREX in the host editor: a REXX profile adds a Tools menu; its items run macros"
    sh "$here/editor-demo.sh" "$work"
fi
