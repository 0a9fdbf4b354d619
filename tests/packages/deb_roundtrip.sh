#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Debian packages on the live machine: installs every .deb in BUILD (the -dbgsym ones
# too) with apt-get, which pulls their dependencies, then uses them as a user would, from
# /usr alone and with no LD_LIBRARY_PATH: Regina loads the three REXX modules by the names
# programs use (upper and lower case) and BRIMA round-trips a file; `brima`, `unbrima` and
# `brimacat` do the same from the shell, and the manual pages are there; lumar-host runs a
# profile whose menu item's macro LUMAREX runs; `lumar --help` answers; a C program built
# with `cc $(pkg-config --cflags --libs brimaengine)` writes what PKCompressFile wrote. Then
# purges the packages and checks that none of their files, and none of the folders they
# brought, is left.
# Needs root; changes the machine while it runs.
#
# usage: tests/packages/deb_roundtrip.sh BUILD
set -uo pipefail
build=$(cd "$1" && pwd)
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
passes=0
failures=0
check() {  # check NAME COMMAND...: runs COMMAND, reports ok or FAIL
    local name=$1
    shift
    if "$@" >"$work/out" 2>&1; then
        echo "ok   $name"
        passes=$((passes + 1))
    else
        echo "FAIL $name"
        sed 's/^/     /' "$work/out" | head -20
        failures=$((failures + 1))
    fi
}

mapfile -t debs < <(ls "$build"/*.deb)
if [ ${#debs[@]} -eq 0 ]; then
    echo "FAIL no packages in $build"
    exit 1
fi
mapfile -t names < <(for deb in "${debs[@]}"; do dpkg-deb -f "$deb" Package; done)
echo "packages: ${names[*]}"

cleanup() {
    DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq "${names[@]}" >/dev/null 2>&1
    rm -rf "$work"
}
trap cleanup EXIT

# The folders the packages would bring that are not there yet: purging must take them away.
for deb in "${debs[@]}"; do dpkg-deb -c "$deb"; done | awk '{print $6}' | sed 's|^\.||; s|/$||' |
    sort -u | while read -r path; do
        [ -n "$path" ] && [ ! -e "$path" ] && echo "$path"
    done >"$work/new-paths"

check "apt-get installs ${names[*]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -qq "${debs[@]}"
for name in "${names[@]}"; do dpkg -L "$name"; done | sort -u >"$work/files"

cd "$work"
unset LD_LIBRARY_PATH REGINA_ADDON_DIR DISPLAY
head -c 200000 /usr/share/common-licenses/GPL-3 >data.txt
cat >libraries.rexx <<'REXX'
/* arg: the module names' case, as a program may write them */
parse arg spelling
brima = 'BRIMA'; talvenor = 'TALVENOR'; lumarex = 'LUMAREX'
if spelling = 'lower' then do
  brima = 'brima'; talvenor = 'talvenor'; lumarex = 'lumarex'
end
if RxFuncAdd('SysLoadCMPFuncs', brima, 'SysLoadCMPFuncs') \= 0 then exit 10
if RxFuncAdd('SysLoadUUFuncs', talvenor, 'SysLoadUUFuncs') \= 0 then exit 11
if RxFuncAdd('LUMARExLoadFuncs', lumarex, 'LUMARExLoadFuncs') \= 0 then exit 12
call SysLoadCMPFuncs
call SysLoadUUFuncs
call LUMARExLoadFuncs
if PKCompressFile('data.txt', spelling'.cmp', 'c.') \= 0 then exit 1
if PKDecompressFile(spelling'.cmp', spelling'.out', 'd.', '1') \= 0 then exit 2
if UUEncode('data.txt', 'data.txt', spelling'.uu') \= 0 then exit 3
if LUMARExAddMenuItem('Tools', 'Item', '/* */') \= 1 then exit 4
exit 0
REXX
for spelling in upper lower; do
    check "Regina loads BRIMA, TALVENOR and LUMAREX named in $spelling case" \
        regina ./libraries.rexx $spelling
    check "PKDecompressFile restored the file ($spelling case)" cmp data.txt $spelling.out
done
check "the modules are Regina's, not on the loader's path" \
    sh -c '! ldconfig -p | grep -qE "lib(brima|talvenor|lumarex|lumarplatform|rexxprocess)\.so"'

cp data.txt cli.txt
check "brima writes what PKCompressFile wrote" sh -c 'brima cli.txt && cmp cli.txt.cmp upper.cmp'
check "unbrima restores it" sh -c 'rm cli.txt && unbrima cli.txt.cmp && cmp cli.txt data.txt'
check "brimacat writes it restored to standard output" \
    sh -c 'brimacat upper.cmp >cat.out && cmp cat.out data.txt'
for page in brima unbrima brimacat lumar lumar-host; do
    check "the manual page $page.1 is there, compressed" test -e /usr/share/man/man1/$page.1.gz
done

cat >profile.rexx <<'REXX'
if RxFuncAdd('LUMARExLoadFuncs', 'LUMAREX', 'LUMARExLoadFuncs') \= 0 then exit 1
call LUMARExLoadFuncs
if LUMARExAddMenuItem('Tools', 'Stamp', ,
    "/* */ call lineout 'stamp.txt', 'macro ran'; call lineout 'stamp.txt'") \= 1 then exit 2
exit 0
REXX
check "lumar-host runs a profile's menu item through LUMAREX" \
    sh -c 'lumar-host --profile profile.rexx --open --command 1 1500 --wait &&
           grep -qx "macro ran" stamp.txt'
check "lumar --help answers" lumar --help
check "lumar's desktop file is installed" test -f /usr/share/applications/lumar.desktop
check "lumar's REXX language definition is where lumar looks (beside bin, in share/lumar)" \
    test -f "$(dirname "$(command -v lumar)")/../share/lumar/language-specs/rexx.lang"

cc "$root/examples/engine-roundtrip.c" $(pkg-config --cflags --libs brimaengine) \
    -o engine-roundtrip >"$work/cc.log" 2>&1
check "a C program builds with pkg-config brimaengine" sh -c 'test -x engine-roundtrip || cat cc.log'
check "the C program writes what PKCompressFile wrote" \
    sh -c './engine-roundtrip compress data.txt c.cmp && cmp c.cmp upper.cmp'
check "the C program restores it" \
    sh -c './engine-roundtrip decompress c.cmp c.out && cmp c.out data.txt'
cd /

check "apt-get purges ${names[*]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get purge -y -qq "${names[@]}"
left=$({
    while read -r path; do
        { [ -f "$path" ] || [ -L "$path" ]; } && echo "$path"
    done <"$work/files"
    while read -r path; do
        { [ -e "$path" ] || [ -L "$path" ]; } && echo "$path"
    done <"$work/new-paths"
} | sort -u)
check "no packaged file or folder is left" test -z "$left"
[ -n "$left" ] && echo "$left" | head
check "the loader no longer finds libbrimaengine" \
    sh -c '! ldconfig -p | grep -q libbrimaengine'
echo "$passes passed, $failures failed"
exit $((failures > 0))
