# mdb-sim ($MDB_SIM), the simulated adapter, on a COM port: started with its pty linked as the port,
# waited for, and stopped again. Source it.

source "$(dirname "${BASH_SOURCE[0]}")/wait.sh"
declare -gA mdb_sim_links=() # the link of each mdb-sim started here, by pid

# mdb_sim_start [--commands FIFO] LINK ARGS...: mdb-sim with the given arguments and its pty linked
# at LINK (a Wine prefix's COM port, see wine_com_port, or comN in a COM folder of the native
# build), the old link there removed first. With --commands it reads the FIFO, made here, into
# which the caller's file descriptor 8 then writes (`echo unplug >&8`); without, nothing. Its output
# goes where the call's does. Its pid is in mdb_sim_pid. False when the link did not appear within
# 10 s (mdb-sim is still stopped by mdb_sim_stop).
mdb_sim_start() {
    local commands=/dev/null
    if [[ $1 == --commands ]]; then
        commands=$2
        mkfifo "$commands" || return 1
        shift 2
    fi
    local link=$1
    shift
    rm -f "$link"
    "$MDB_SIM" --link "$link" "$@" <"$commands" &
    mdb_sim_pid=$!
    mdb_sim_links[$mdb_sim_pid]=$link
    [[ $commands == /dev/null ]] || exec 8>"$commands"
    wait_until 10 test -L "$link"
}

# mdb_sim_stop PID...: ends those mdb-sim processes, waits for them and removes their links.
mdb_sim_stop() {
    local pid
    for pid in "$@"; do kill "$pid" 2>/dev/null; done
    for pid in "$@"; do
        wait "$pid" 2>/dev/null
        rm -f "${mdb_sim_links[$pid]}"
        unset "mdb_sim_links[$pid]"
    done
}

# mdb_sim_stop_all: ends every mdb-sim started here.
mdb_sim_stop_all() { mdb_sim_stop "${!mdb_sim_links[@]}"; }
