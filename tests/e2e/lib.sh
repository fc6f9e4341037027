# Shared steps of the end-to-end scenarios, on top of the booth system of scripts/lib.
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/booth-system.sh"
e2e_tmp=$system_tmp
e2e_failures=0
trap system_cleanup EXIT

check() { # description, command...
    local what=$1
    shift
    if "$@"; then
        echo "ok: $what"
    else
        echo "FAILED: $what"
        e2e_failures=$((e2e_failures + 1))
    fi
}

e2e_finish() {
    if ((e2e_failures)); then
        echo "--- wire"; tail -n 40 "$e2e_tmp/wire.txt" 2>/dev/null
        echo "--- booth"; tail -n 20 "$e2e_tmp/booth.txt" 2>/dev/null
        echo "--- diagnostic log"; tr -d '\r' <"$(diagnostic_log)" 2>/dev/null | grep -v ': [TR]x: D,STATUS$\|: Rx: d,STATUS,\(IDLE\|INIT\)' | tail -n 60
    fi
    ((e2e_failures == 0))
}
