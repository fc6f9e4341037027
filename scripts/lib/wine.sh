# Shared by the scripts and test scripts that run the Windows build under Wine: Wine's programs and
# settings, a display of their own, the Wine prefix and the places in it that the tests look at.
# Source it; besides the paths of Wine's programs it sets nothing by itself.

wine_program=/usr/lib/wine/wine64
wineserver_program=/usr/lib/wine/wineserver
[[ -x $wineserver_program ]] || wineserver_program=/usr/lib/wine/wineserver64

# wine_environment: Wine's settings for our programs, each unless the caller has set it: no debug
# output, no .NET or browser engine to install, a 64-bit prefix.
wine_environment() {
    export WINEDEBUG=${WINEDEBUG:--all}
    export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-"mscoree,mshtml="}
    export WINEARCH=win64
}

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

# use_display: the display in DISPLAY, or a private one (start_xvfb) when there is none; xvfb_pid
# is then that one's pid, else empty. False when the private display did not come up.
use_display() {
    xvfb_pid=""
    [[ -n ${DISPLAY:-} ]] || start_xvfb
}

# stop_xvfb: ends the display that start_xvfb or use_display started, if any.
stop_xvfb() {
    [[ -n ${xvfb_pid:-} ]] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
}

# build_wine_prefix BUILD: the Wine prefix of a build tree, where scripts/wine-run, the demo and the
# benchmarks run its programs. The tests of the tree each run in one of their own instead (see
# cassivo_wine_test in cmake/dependencies.cmake).
build_wine_prefix() { echo "$1/wineprefix"; }

# copy_wine_prefix FROM TO: TO made a copy of the prefix FROM. Wine's own libraries (system32 and
# winsxs, nine tenths of a prefix), which nothing changes, are hard links to FROM's; the name of
# FROM's wineserver folder is left behind (TO's wineserver makes its own).
copy_wine_prefix() {
    local shared=(drive_c/windows/system32 drive_c/windows/winsxs) folder
    rm -rf "$2" && mkdir -p "$2" &&
        tar -C "$1" --exclude=./wineserver "${shared[@]/#/--exclude=./}" -cf - . | tar -C "$2" -xf - || return 1
    for folder in "${shared[@]}"; do
        cp -al "$1/$folder" "$2/$folder" || return 1
    done
}

# prepare_wine_prefix: makes $WINEPREFIX a Wine prefix the first time: a copy of the prefix in
# $CASSIVO_WINE_TEMPLATE when that is set (made first the same way, once), else by wineboot (on a
# display of its own when there is none); concurrent callers wait for the first one under a lock
# beside the prefix. Wine links the user's folders (Documents, Desktop, ...) to the home folder,
# which every prefix on the machine would then share with its diagnostic log and payment journal:
# each link is replaced by an empty folder of the prefix's own, also in a prefix made before this
# was done. False, with a message on standard error, when the prefix is not ready.
prepare_wine_prefix() {
    mkdir -p "$(dirname "$WINEPREFIX")" && (
        flock 9
        wine_environment
        if [[ ! -f $WINEPREFIX/.cassivo-ready ]]; then
            local template=${CASSIVO_WINE_TEMPLATE:-}
            if [[ -n $template && $template != "$WINEPREFIX" ]]; then
                WINEPREFIX=$template prepare_wine_prefix || exit 1
                copy_wine_prefix "$template" "$WINEPREFIX" || exit 1
            else
                use_display || exit 1
                "$wine_program" wineboot --init >/dev/null 2>&1
                "$wineserver_program" -w
                stop_xvfb
                touch "$WINEPREFIX/.cassivo-ready" || exit 1
            fi
        fi
        for folder in "$WINEPREFIX/drive_c/users/$(id -un)"/*; do
            if [[ -L $folder ]]; then rm "$folder" && mkdir "$folder" || exit 1; fi
        done
    ) 9>"$WINEPREFIX.lock" && return 0
    echo "the Wine prefix $WINEPREFIX could not be prepared" >&2
    return 1
}

# wine_documents: the Documents folder of the Wine user of $WINEPREFIX, where cassivo.exe keeps its
# diagnostic log and its payment journal.
wine_documents() { echo "$WINEPREFIX/drive_c/users/$(id -un)/Documents"; }

# wine_com_port N: where the device of COMN of $WINEPREFIX is linked.
wine_com_port() { echo "$WINEPREFIX/dosdevices/com$1"; }
