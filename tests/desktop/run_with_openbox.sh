#!/bin/sh
# Runs a test program under openbox on the X server it was started on (tests/support/with_x_server.py),
# once openbox manages the screen, so that windows are focused and activated as on a desktop. The
# program's exit code is ours.
# openbox gets a home of its own, removed at the end: it writes its log and session files there and
# would read the caller's own openbox settings from the caller's home. (The test program makes its own.)
home=$(mktemp -d "${TMPDIR:-/tmp}/brambole-openbox-XXXXXX") || exit 1
# The server resets when its last client leaves (its default) and refuses whoever connects meanwhile: were
# the probe below the only client, its leaving could turn openbox away as openbox connects. An idle
# client (xprop watching the root window) holds the server from before openbox starts until the end; it
# has said something once it is connected.
xprop -root -spy _NET_SUPPORTING_WM_CHECK >"$home/hold.log" 2>&1 &
hold=$!
wm=""
stop_wm() {
    kill $wm "$hold" 2>/dev/null
    wait $wm "$hold" 2>/dev/null
    rm -rf "$home"
}
give_up() {
    echo "openbox did not start: $1" >&2
    cat "$home/hold.log" "$home/openbox.log" >&2 2>/dev/null
    stop_wm
    exit 1
}
tries=0
until [ -s "$home/hold.log" ]; do
    tries=$((tries + 1))
    [ "$tries" -gt 200 ] && give_up "the X server did not answer"
    sleep 0.05
done
kill -0 "$hold" 2>/dev/null || give_up "the X server did not answer"
HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="$home/cache" XDG_DATA_HOME="$home/data" \
    XDG_STATE_HOME="$home/state" openbox --sm-disable >"$home/openbox.log" 2>&1 &
wm=$!
tries=0
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; do
    tries=$((tries + 1))
    kill -0 "$wm" 2>/dev/null || give_up "it ended"
    [ "$tries" -gt 200 ] && give_up "it did not manage the screen within 10 s"
    sleep 0.05
done
"$@"
rc=$?
stop_wm
exit $rc
