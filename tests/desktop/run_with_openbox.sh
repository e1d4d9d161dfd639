#!/bin/sh
# Runs a test program under openbox on the X server it was started on (tests/support/with_x_server.py),
# once openbox manages the screen, so that windows are focused and activated as on a desktop. The
# program's exit code is ours.
# openbox gets a home of its own, removed at the end: it writes its log and session files there and
# would read the caller's own openbox settings from the caller's home. (The test program makes its own.)
home=$(mktemp -d "${TMPDIR:-/tmp}/brambole-openbox-XXXXXX") || exit 1
HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="$home/cache" XDG_DATA_HOME="$home/data" \
    XDG_STATE_HOME="$home/state" openbox --sm-disable >/dev/null 2>&1 &
wm=$!
stop_wm() {
    kill "$wm" 2>/dev/null
    wait "$wm" 2>/dev/null
    rm -rf "$home"
}
tries=0
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; do
    tries=$((tries + 1))
    if [ "$tries" -gt 200 ] || ! kill -0 "$wm" 2>/dev/null; then
        echo "openbox did not start" >&2
        stop_wm
        exit 1
    fi
    sleep 0.05
done
"$@"
rc=$?
stop_wm
exit $rc
