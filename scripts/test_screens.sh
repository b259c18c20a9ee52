#!/usr/bin/env bash
# Every window of the program wholly on the screen: the window test (tests/test_UScreen_Fit.cpp) on a display
# of its own (Xvfb) of 1280x1024 and of 1920x1080, each at the scale factors 1, 1.5 and 2, under a real window
# manager (openbox), whose frames and title bars take room of their own.
#   scripts/test_screens.sh [TEST]      (default: build-test/tests/test_UScreen_Fit)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/xvfb.sh
test=$(realpath "${1:-build-test/tests/test_UScreen_Fit}")
[[ -x $test ]] || { echo "test_screens: no test at $test (build it first)" >&2; exit 1; }
command -v Xvfb > /dev/null || { echo "test_screens: Xvfb is missing: scripts/setup.sh installs it" >&2; exit 1; }
command -v openbox > /dev/null || { echo "test_screens: openbox is missing: scripts/setup.sh installs it" >&2; exit 1; }
command -v xprop > /dev/null || { echo "test_screens: xprop is missing: scripts/setup.sh installs it" >&2; exit 1; }

wm_pid=""
wm_dir=$(mktemp -d)
stop_wm() {
    if [[ -n $wm_pid ]]; then
        kill "$wm_pid" 2> /dev/null || true
        wait "$wm_pid" 2> /dev/null || true
        wm_pid=""
    fi
}
trap 'stop_wm; rm -rf "$wm_dir"' EXIT

# openbox on the display, its own settings only (none of the user's), ready once it names itself on the root.
start_wm() {
    local i
    XDG_CONFIG_HOME=$wm_dir XDG_CACHE_HOME=$wm_dir openbox --sm-disable > "$wm_dir/log" 2>&1 &
    wm_pid=$!
    for ((i = 0; i < 100; i++)); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2> /dev/null | grep -q 'window id' && return 0
        kill -0 "$wm_pid" 2> /dev/null || break
        sleep 0.1
    done
    echo "test_screens: openbox did not start" >&2
    cat "$wm_dir/log" >&2
    return 1
}

failed=0
for size in 1280x1024 1920x1080; do
    start_xvfb "${size}x24"
    start_wm
    for scale in 1 1.5 2; do
        echo "== screen $size, scale factor $scale"
        QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=$scale NO_AT_BRIDGE=1 "$test" || failed=1
    done
    stop_wm
    stop_xvfb
done
exit $failed
