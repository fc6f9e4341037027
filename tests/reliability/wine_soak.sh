#!/usr/bin/env bash
# The soak of the real program: cassivo.exe under Wine for MINUTES minutes against mdb-sim, whose
# reader approves most vends and declines every fifth, and booth-sim, which takes photos after
# each accepted payment and is ready again a few seconds later. In selection first mode mdb-sim
# starts the vend as soon as it is requested (no card to present), so customers never walk away.
# Every minute the memory of cassivo.exe is sampled; at the end it is closed as an operator closes
# it, payment-audit checks every payment from the diagnostic log and what the photo booth received,
# and the figures are printed as a table. Exits non-zero when a check fails.
#
#   wine_soak.sh MINUTES CASSIVO.exe BOOTH-SIM.exe MDB-SIM PAYMENT-AUDIT WINEPREFIX
set -u
[[ $# -eq 6 && $1 =~ ^[1-9][0-9]*$ ]] ||
    { echo "usage: wine_soak.sh MINUTES CASSIVO.exe BOOTH-SIM.exe MDB-SIM PAYMENT-AUDIT WINEPREFIX" >&2; exit 64; }
minutes=$1
CASSIVO=$2
BOOTH_SIM=$3
MDB_SIM=$4
PAYMENT_AUDIT=$5
export WINEPREFIX=$(realpath -m "$6")
source "$(dirname "$0")/../../scripts/lib/scenario.sh"

soak_booth="$e2e_tmp/booth.txt"
soak_audit="$e2e_tmp/audit.txt"

# memory_kb PID FIELD: VmRSS or VmHWM (the peak) of the process, in kB.
memory_kb() { awk -v field="$2:" '$1 == field { print $2 }' "/proc/$1/status" 2>/dev/null; }

# Seconds since midnight of the time of day at the start of a log line (HH:MM:SS).
seconds_of_day() { echo "$1" | awk -F'[:. ]' '{ print $1 * 3600 + $2 * 60 + $3 }'; }

# A figure of payment-audit's output: figure LABEL.
figure() { awk -F': *' -v label="  $1" '$1 == label { print $2 }' "$soak_audit"; }

system_prepare

# Selection first: the payment is requested while the reader is idle, whenever the booth is ready.
booth_setup --failed IDLE
reg_settings "${common[@]}" alwaysIdle=dword:1 connectionMode=dword:0 "${action_settings[@]}"
start_mdb_sim --decline-every 5 --result-delay 1500 --quiet
start_booth_sim --mode 0 --status Ready \
    --on "Payment accepted" --show "Taking photos" --after 5 --show "Ready" \
    --on "Payment cancelled" --show "Payment cancelled" --after 2 --show "Ready"
start_cassivo
started=$SECONDS
check "connected on the simulator's port" wait_for "$(diagnostic_log)" "Connected to VUR2URA interface on COM$com_port" 60
pid=$(prefix_pid cassivo.exe) || { echo "FAILED: no cassivo.exe process in $WINEPREFIX"; exit 1; }

echo "soak: $minutes minutes, cassivo.exe is process $pid"
for ((minute = 1; minute <= minutes; minute++)); do
    while ((SECONDS < started + minute * 60)); do
        kill -0 "$cassivo_pid" 2>/dev/null || break 2
        sleep 1
    done
    rss=$(memory_kb "$pid" VmRSS) peak=$(memory_kb "$pid" VmHWM)
    [[ -n $rss ]] || break
    ((minute == 1)) && start_rss=$rss
    end_rss=$rss end_peak=$peak
    printf 'minute %3d: RSS %6d kB, peak %6d kB; photo booth told: %d accepted, %d cancelled\n' "$minute" "$rss" \
        "$peak" "$(count_lines "$soak_booth" 'text="Payment accepted"')" "$(count_lines "$soak_booth" 'text="Payment cancelled"')"
done
check "cassivo.exe ran for all $minutes minutes" test "$minute" -gt "$minutes"

stopped_at=$(date +%H:%M:%S)
check "cassivo.exe ends when its window is closed" stop_cassivo
"$PAYMENT_AUDIT" "$(diagnostic_log)" "$soak_booth" "${actions[@]}" >"$soak_audit" 2>&1
audit_status=$?
cat "$soak_audit"
check "payment-audit finds every payment sound" test "$audit_status" -eq 0

last=$(grep 'text="Payment accepted"' "$soak_booth" | tail -n 1)
since_last=$((($(seconds_of_day "$stopped_at") - $(seconds_of_day "${last:-00:00:00}") + 86400) % 86400))
# The payment in hand when the close was asked for is finished before the program ends: told after
# the close began, it is the last one, at the end.
((since_last > 43200)) && since_last=0
check "payments kept coming until the end (the last one ${since_last}s before the end)" \
    test -n "$last" -a "$since_last" -le 90
check "settings written back at exit (autoConnect)" test "$(reg_value autoConnect)" = "0x1"
for n in 1 2 3 4; do
    check "action $n kept in the registry" test "$(reg_value "Fotivo_action0$n")" = "${actions[n - 1]}"
done

echo
echo "Wine soak figures"
echo "| minutes | vends | approved | acknowledged | completed | declined | walk-aways | breaches | RSS after 1 min | RSS at end | peak |"
echo "|---|---|---|---|---|---|---|---|---|---|---|"
echo "| $((minute - 1)) | $(figure vends) | $(figure approved) | $(figure acknowledged) | $(figure completed) |" \
    "$(figure declined) | $(figure walk-aways) | $(figure breaches) | ${start_rss:-?} kB | ${end_rss:-?} kB | ${end_peak:-?} kB |"
e2e_finish
