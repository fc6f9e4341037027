# Shared by the scripts and test scripts that run the Windows build under Wine: a display of their
# own and the wait for mdb-sim's COM port link, each with a deadline. Source it; it sets nothing
# by itself.

# start_xvfb: starts a private Xvfb display and exports it as DISPLAY; its pid is in xvfb_pid.
# False when the display did not come up within 10 s.
start_xvfb() {
    local fd num started
    exec {fd}<> <(:)
    Xvfb -displayfd "$fd" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    read -r -t 10 -u "$fd" num
    started=$?
    exec {fd}<&-
    ((started == 0)) || return 1
    export DISPLAY=":$num"
}

# wait_for_link PATH [SECONDS]: true once PATH is a symbolic link, as mdb-sim makes it for its pty
# when it is ready; false after SECONDS (5).
wait_for_link() {
    local deadline=$((SECONDS + ${2:-5}))
    until [[ -L $1 ]]; do
        ((SECONDS < deadline)) || return 1
        sleep 0.05
    done
}
