#!/usr/bin/env bash
# The Debian packages on the live machine: installs every .deb in BUILD with apt-get (which
# pulls their dependencies), then uses them as a user would, from /usr alone: Regina loads
# the three REXX libraries and BRIMA round-trips a file, `brima` answers, a C program built
# with `cc $(pkg-config --cflags --libs brimaengine)` round-trips a file through the engine
# library. Then removes (purges) the packages and checks that none of their files is left.
# Needs root; changes the machine while it runs.
#
# usage: tests/packages/deb_roundtrip.sh BUILD
set -uo pipefail
build=$(cd "$1" && pwd)
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
failures=0
check() {  # check NAME COMMAND...: runs COMMAND, reports ok or FAIL
    local name=$1
    shift
    if "$@" >"$work/out" 2>&1; then
        echo "ok   $name"
    else
        echo "FAIL $name"
        sed 's/^/     /' "$work/out" | head -20
        failures=$((failures + 1))
    fi
}

mapfile -t debs < <(ls "$build"/*.deb)
mapfile -t names < <(for deb in "${debs[@]}"; do dpkg-deb -f "$deb" Package; done)
if [ ${#debs[@]} -eq 0 ]; then
    echo "FAIL no packages in $build"
    exit 1
fi
echo "packages: ${names[*]}"

cleanup() {
    DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq "${names[@]}" >/dev/null 2>&1
    rm -rf "$work"
}
trap cleanup EXIT

check "apt-get installs ${names[*]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -qq "${debs[@]}"
for name in "${names[@]}"; do dpkg -L "$name"; done | sort -u >"$work/files"

cd "$work"
unset LD_LIBRARY_PATH
head -c 200000 /usr/share/common-licenses/GPL-3 >data.txt
cat >libraries.rexx <<'REXX'
call RxFuncAdd 'SysLoadCMPFuncs', 'BRIMA', 'SysLoadCMPFuncs'
call RxFuncAdd 'SysLoadUUFuncs', 'TALVENOR', 'SysLoadUUFuncs'
call RxFuncAdd 'LUMARExLoadFuncs', 'LUMAREX', 'LUMARExLoadFuncs'
call SysLoadCMPFuncs
call SysLoadUUFuncs
call LUMARExLoadFuncs
if PKCompressFile('data.txt', 'data.cmp', 'c.') \= 0 then exit 1
if PKDecompressFile('data.cmp', 'data.out', 'd.', '1') \= 0 then exit 2
if UUEncode('data.txt', 'data.txt', 'data.uu') \= 0 then exit 3
if LUMARExAddMenuItem('Tools', 'Item', '/* */') \= 1 then exit 4
exit 0
REXX
check "Regina loads BRIMA, TALVENOR and LUMAREX from /usr" regina ./libraries.rexx
check "PKDecompressFile restored the file" cmp data.txt data.out
check "brima --version" /usr/bin/brima --version
check "the man page is installed" test -f /usr/share/man/man1/brima.1
cc "$root/examples/engine-roundtrip.c" $(pkg-config --cflags --libs brimaengine) \
    -o engine-roundtrip >"$work/cc.log" 2>&1
check "a C program builds with pkg-config brimaengine" test -x engine-roundtrip
check "the C program writes what PKCompressFile wrote" \
    sh -c './engine-roundtrip compress data.txt c.cmp && cmp c.cmp data.cmp'
check "the C program restores it" \
    sh -c './engine-roundtrip decompress c.cmp c.out && cmp c.out data.txt'
cd /

check "apt-get purges ${names[*]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get purge -y -qq "${names[@]}"
left=$(while read -r path; do
    [ -f "$path" ] || [ -L "$path" ] && echo "$path"
done <"$work/files")
check "no packaged file is left" test -z "$left"
[ -n "$left" ] && echo "$left" | head
check "the loader no longer finds libbrimaengine" \
    sh -c '! ldconfig -p | grep -q libbrimaengine'
exit $((failures > 0))
