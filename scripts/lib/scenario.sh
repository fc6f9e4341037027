# Shared steps of the end-to-end and Wine fault scenarios, on top of the booth system of scripts/lib.
source "$(dirname "${BASH_SOURCE[0]}")/booth-system.sh"
e2e_tmp=$system_tmp
source "$(dirname "${BASH_SOURCE[0]}")/check.sh"
trap system_cleanup EXIT

e2e_finish() {
    if ((failures)); then
        echo "--- wire"; tail -n 40 "$e2e_tmp/wire.txt" 2>/dev/null
        echo "--- booth"; tail -n 20 "$e2e_tmp/booth.txt" 2>/dev/null
        echo "--- diagnostic log"; tr -d '\r' <"$(diagnostic_log)" 2>/dev/null | grep -v ': [TR]x: D,STATUS$\|: Rx: d,STATUS,\(IDLE\|INIT\)' | tail -n 60
    fi
    ((failures == 0))
}

# Settings common to the scenarios: reconnect automatically, scan only the simulator's port,
# trace everything (events, traffic, file), and name the booth, whose name its journal files carry.
# CASSIVO_INSTANT_REACTION=0 runs a scenario in the one-second cadence (ctest registers both).
booth_name=${booth_name:-Booth1}
common=(debugLevel=dword:6 autoConnect=dword:1 minComPort=dword:$com_port maxComPort=dword:$((com_port + 1))
    instantReaction=dword:${CASSIVO_INSTANT_REACTION:-1} boothName=sz:$booth_name)

# journal_month_file: this month's journal file of the booth, in the Documents folder of $WINEPREFIX.
journal_month_file() { echo "$(wine_documents)/Cassivo/payments-$booth_name-$(date +%Y-%m).csv"; }
wire="$e2e_tmp/wire.txt"
booth="$e2e_tmp/booth.txt"
# The photo booth's log line of an acknowledgement.
accepted='text="Payment accepted"'

# The photo booth of the scenarios: on "Payment accepted" it takes photos for a while, then is ready
# again; on "Payment cancelled" it shows so for a moment.
booth_reactions=(--on "Payment accepted" --show "Taking photos" --after 4 --show "Ready"
    --on "Payment cancelled" --show "Payment cancelled" --after 2 --show "Ready")

# The whole system in selection first mode: the photo booth's "Ready" sets the price, 1.50 for
# product 3, from IDLE, and the approval is acknowledged with "Payment accepted".
start_selection_first_system() {
    booth_setup IDLE
    reg_settings "${common[@]}" alwaysIdle=dword:1 connectionMode=dword:0 "${action_settings[@]}"
    start_mdb_sim --result-delay 1500
    start_booth_sim --mode 0 --status Ready "${booth_reactions[@]}"
    start_cassivo
}

paid_vend_checks() {
    check "vend request for 1.50, product 3, on the wire" wait_for "$wire" '< D,REQ,1\.50,3$' 60
    check "the approval reaches the photo booth as Payment accepted (dwData 301, cbData 32)" \
        wait_for "$booth" 'WM_COPYDATA to .*dwData=301 cbData=32 text="Payment accepted"' 30
    check "the vend is ended on the wire" wait_for "$wire" '< D,END$' 15
    check "the booth moves on" wait_for "$booth" 'status "Taking photos"' 10
    # D,END only after the acknowledgement, and the approval acknowledged once.
    check "Payment accepted sent exactly once for one approval" test "$(count_lines "$booth" 'text="Payment accepted"')" -eq 1
    check "the session logged the acknowledgement before D,END" \
        bash -c "tr -d '\r' <'$(diagnostic_log)' | grep -E 'Action: .Paid., RESULT|Tx: D,END$' | head -n 2 | tail -n 1 | grep -q 'Tx: D,END'"
}

registry_after_exit_checks() {
    check "cassivo.exe ends when its window is closed" stop_cassivo
    check "settings written back at exit (autoConnect)" test "$(reg_value autoConnect)" = "0x1"
    local first
    first=$(reg_value "$1")
    check "action $1 kept in the registry" grep -q '"name":"' <<<"$first"
}

# hold_file FILE: hold-file.exe holds FILE open without sharing it (it prints "held" into
# $system_tmp/hold.out) until file descriptor 7 is closed.
hold_file() {
    mkfifo "$system_tmp/hold.in"
    "${wine_run[@]}" "$HOLD_FILE" "$(winepath_of "$1")" <"$system_tmp/hold.in" >"$system_tmp/hold.out" 2>&1 &
    system_pids+=($!)
    exec 7>"$system_tmp/hold.in"
}

# The journal against the photo booth's side: as many approvals and "booth told" rows as
# acknowledgements the photo booth received, payment numbers that never go back, no row twice.
journal_follows_booth() {
    local told approved acknowledged
    acknowledged=$(count_lines "$booth" "$accepted")
    # The last acknowledgement's row follows it within a tick.
    wait_until 5 has_lines "$journal" ',booth told,' "$acknowledged"
    told=$(count_lines "$journal" ',booth told,')
    approved=$(count_lines "$journal" ',approved,')
    [[ $told -eq $acknowledged && $approved -eq $acknowledged ]] ||
        { echo "  ($approved approved and $told booth told rows for $acknowledged acknowledgements)"; return 1; }
    tr -d '\r' <"$journal" | awk -F, 'NR > 1 { if ($2 + 0 < last) { print "  (payment " $2 " after " last ")"; bad = 1 } last = $2 + 0 }
        END { exit bad }' || return 1
    [[ -z $(tr -d '\r' <"$journal" | sort | uniq -d) ]] || { echo "  (a row twice)"; return 1; }
}
