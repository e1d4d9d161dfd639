#!/bin/sh
# Runs a test program under openbox on the X server it was started on (tests/support/with_x_server.py),
# once openbox handles new windows, so that windows are focused and activated as on a desktop. The
# program's exit code is ours.
# openbox gets a home of its own, removed at the end: it writes its log and session files there and
# would read the caller's own openbox settings from the caller's home. (The test program makes its own.)
home=$(mktemp -d "${TMPDIR:-/tmp}/brambole-openbox-XXXXXX") || exit 1
# The server resets when its last client leaves (its default) and refuses whoever connects meanwhile: were
# openbox's starting the only client, a reset could turn openbox away as it connects. An idle client
# (xprop watching the root window) holds the server from before openbox starts until the end; it has said
# something once it is connected.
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
# Waits while a process lives until a test of a file holds ("-e": it is there, "-s": it holds something):
# up to 120 s, room for a machine busy with builds.
wait_for() { # TEST FILE PID WHAT
    tries=0
    until [ "$1" "$2" ]; do
        tries=$((tries + 1))
        kill -0 "$3" 2>/dev/null || give_up "$4: it ended"
        [ "$tries" -gt 2400 ] && give_up "$4: not within 120 s"
        sleep 0.05
    done
}
wait_for -s "$home/hold.log" "$hold" "the X server did not answer"
# What it said may be that it could not connect.
kill -0 "$hold" 2>/dev/null || give_up "the X server did not answer"
# Ready is when openbox runs its startup command: it does so once it has taken the screen, read its
# settings and entered its running state, just before it starts reading events. Its name on the root
# window (_NET_SUPPORTING_WM_CHECK) comes much earlier: a window mapped between the two is not shown
# until some later event reaches openbox (openbox 3.6 reads the map request into a queue of its own
# while starting and then waits on the connection alone), so a test's first window could stay unmapped
# and never become active. The command runs in openbox's working folder, the home made above.
(cd "$home" && HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="$home/cache" \
    XDG_DATA_HOME="$home/data" XDG_STATE_HOME="$home/state" \
    exec openbox --sm-disable --startup "touch running") >"$home/openbox.log" 2>&1 &
wm=$!
wait_for -e "$home/running" "$wm" "it did not reach its running state"
"$@"
rc=$?
stop_wm
exit $rc
