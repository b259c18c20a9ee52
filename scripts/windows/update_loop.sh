#!/usr/bin/env bash
# Ethernet updates in a row by quillon-cli.exe under Wine, to catch what fails only now and then: a copy of the
# zip's folder from build-win/ (scripts/windows.sh makes it) with the stand-in updater as Ethernet_Update.exe,
# updating one configuration with the real echo check of 127.0.0.1. Counts the exit codes and Wine's reports of
# a page fault or an unhandled exception, and keeps the output of each such run in build-win/update-loop/.
#
#   scripts/windows/update_loop.sh [COUNT]        (200 by default)
#
# scripts/windows/update_loop.bat does the same on Windows.
set -uo pipefail
cd "$(dirname "$0")/../.."
count=${1:-200}
out=build-win/update-loop
copy=$out/copy
stage=$(ls -d build-win/quillon-*-windows-x64 | head -1)
[[ -d $stage && -f build-win/b/tests/stand_in_updater.exe ]] || { echo "update_loop.sh: run scripts/windows.sh first" >&2; exit 1; }
rm -rf "$out"
mkdir -p "$out"
cp -r "$stage" "$copy"
cp build-win/b/tests/stand_in_updater.exe "$copy/Ethernet_Update.exe"
printf 'sleep_ms=0\nexit=0\n' > "$copy/Ethernet_Update.exe.control"
mkdir -p "$copy/MASTER" "$copy/PROJECTS/Site"
cp tests/windows/pargen/02_ethernet_gateway.xml "$copy/PROJECTS/Site/ParGen.xml"
export WINEPREFIX=$PWD/build-win/wine-update-loop WINEDLLOVERRIDES="mscoree,mshtml="
# Wine's own messages stay on: an unhandled page fault is reported there.
unset WINEDEBUG WINEPATH QT_PLUGIN_PATH QUILLON_WORKSPACE
if [[ ! -f $WINEPREFIX/system.reg ]]; then
    /usr/lib/wine/wine64 wineboot -i > /dev/null 2>&1
    /usr/lib/wine/wineserver -w
fi
declare -A codes=()
faults=0
for i in $(seq "$count"); do
    (cd "$copy" && /usr/lib/wine/wine64 quillon-cli.exe update 'PROJECTS\Site' --ip 127.0.0.1 --option 2 \
        > ../run.out 2> ../run.err)
    code=$?
    codes[$code]=$((${codes[$code]:-0} + 1))
    if grep -qiE "page fault|unhandled exception" "$out/run.err"; then
        faults=$((faults + 1))
        cp "$out/run.err" "$out/fault-$i.err"
    fi
    ((code != 0)) && cp "$out/run.err" "$out/exit-$code-run-$i.err"
done
echo "$count updates; exit codes: $(for c in "${!codes[@]}"; do printf '%s (%s times) ' "$c" "${codes[$c]}"; done)" \
    "; page faults reported: $faults"
