#!/usr/bin/env bash
# One end-to-end scenario: a payment through cassivo.exe under Wine, against mdb-sim on a Wine
# COM port and booth-sim as the photo booth application.
#
#   run_scenario.sh SCENARIO CASSIVO.exe BOOTH-SIM.exe MDB-SIM WINEPREFIX
set -u
scenario=$1
CASSIVO=$2
BOOTH_SIM=$3
MDB_SIM=$4
export WINEPREFIX=$(realpath -m "$5")
source "$(dirname "$0")/../../scripts/lib/scenario.sh"
system_prepare

case "$scenario" in
authorization-first)
    booth_setup CREDIT
    reg_settings "${common[@]}" alwaysIdle=dword:0 connectionMode=dword:0 "${action_settings[@]}"
    start_mdb_sim --customer-every 3 --result-delay 1500
    start_booth_sim --mode 0 --status Ready "${booth_reactions[@]}"
    start_cassivo
    check "connected on the simulator's port" wait_for "$(diagnostic_log)" "Connected to VUR2URA interface on COM$com_port" 40
    check "authorization first on the wire (D,1)" wait_for "$wire" '< D,1$' 10
    paid_vend_checks
    check "traffic in the diagnostic log" grep -q 'Rx: d,STATUS,CREDIT' "$(diagnostic_log)"
    registry_after_exit_checks Fotivo_action03
    ;;
selection-first)
    start_selection_first_system
    check "selection first on the wire (D,2)" wait_for "$wire" '< D,2$' 40
    check "the request is set from IDLE" wait_for "$(diagnostic_log)" "Action: 'Pay', IDLE set amount to 150" 30
    paid_vend_checks
    # The request went out from IDLE, more than a second after the reader became idle.
    check "the vend request followed an IDLE status" \
        bash -c "grep -E '> d,STATUS,|< D,REQ,' '$wire' | grep -B1 -m1 '< D,REQ,' | head -n 1 | grep -q 'IDLE'"
    registry_after_exit_checks Fotivo_action02
    ;;
decline)
    booth_setup --failed IDLE
    reg_settings "${common[@]}" alwaysIdle=dword:1 connectionMode=dword:0 "${action_settings[@]}"
    start_mdb_sim --result-delay 1500 --decline-every 1
    start_booth_sim --mode 0 --status Ready "${booth_reactions[@]}"
    start_cassivo
    check "vend request on the wire" wait_for "$wire" '< D,REQ,1\.50,3$' 60
    check "the reader declines" wait_for "$wire" '> d,STATUS,RESULT,-1' 20
    check "the decline reaches the photo booth as Payment cancelled" \
        wait_for "$booth" 'WM_COPYDATA to .*dwData=301 cbData=34 text="Payment cancelled"' 20
    check "no Payment accepted for a declined vend" test "$(count_lines "$booth" 'Payment accepted')" -eq 0
    check "no D,END for a declined vend" test "$(count_lines "$wire" '< D,END$')" -eq 0
    registry_after_exit_checks Fotivo_action03
    ;;
booth-closes)
    reg_settings "${common[@]}" alwaysIdle=dword:0 connectionMode=dword:0 disableWhenNotInPhotoBoothMode=dword:1 \
        "Fotivo_action01=sz:$(action Enable INIT Ready)"
    start_mdb_sim
    start_booth_sim --mode 0 --status Ready
    start_cassivo
    check "the reader is enabled while the booth is ready" wait_for "$wire" '< D,READER,1$' 40
    check "the reader reaches IDLE" wait_for "$wire" '> d,STATUS,IDLE' 15
    stop_booth_sim
    check "the closed booth is noticed and the reader disabled" \
        wait_for "$(diagnostic_log)" 'Fotivo is not running, disable reader' 15
    check "the reader is disabled on the wire" wait_for "$wire" '< D,READER,0$' 15
    start_booth_sim --mode 0 --status Ready
    lines=$(count_lines "$wire" '< D,READER,1$')
    check "the reader is enabled again when the booth is back" \
        wait_count "$wire" '< D,READER,1$' $((lines + 1)) 20
    check "cassivo.exe ends when its window is closed" stop_cassivo
    ;;
unplug)
    booth_setup IDLE
    reg_settings "${common[@]}" alwaysIdle=dword:1 connectionMode=dword:0 "${action_settings[@]}"
    start_mdb_sim --result-delay 1500 --manual-result
    start_booth_sim --mode 0 --status Ready "${booth_reactions[@]}"
    start_cassivo
    check "vend request on the wire" wait_for "$wire" '< D,REQ,1\.50,3$' 60
    echo unplug >&8
    check "the lost adapter is noticed" wait_for "$(diagnostic_log)" 'Unable to connect to VUR2URA interface' 40
    echo plug >&8
    check "reconnected automatically" wait_for "$(diagnostic_log)" "Connected to VUR2URA interface on COM$com_port" 40
    check "the payment is requested again" wait_count "$wire" '< D,REQ,1\.50,3$' 2 30
    echo approve >&8
    check "the next payment works" \
        wait_for "$booth" 'WM_COPYDATA to .*dwData=301 cbData=32 text="Payment accepted"' 60
    check "the vend is ended on the wire" wait_for "$wire" '< D,END$' 15
    check "cassivo.exe ends when its window is closed" stop_cassivo
    ;;
ipad | kiosk)
    if [[ $scenario == ipad ]]; then
        mode=1 prefix=iPad sim=(--mode 1 --viscora-version 1.2)
    else
        mode=2 prefix=Kiosk sim=(--mode 2 --windows kiosk,windowed)
    fi
    booth_setup --prefix "$prefix" IDLE
    reg_settings "${common[@]}" alwaysIdle=dword:1 connectionMode=dword:$mode "${action_settings[@]}"
    start_mdb_sim --result-delay 1500
    start_booth_sim "${sim[@]}" --status Ready "${booth_reactions[@]}"
    start_cassivo
    check "the status is read from the $prefix application" wait_for "$(diagnostic_log)" "Action: 'Pay', IDLE set amount to 150" 60
    paid_vend_checks
    registry_after_exit_checks "${prefix}_action03"
    ;;
*)
    echo "unknown scenario $scenario"
    exit 64
    ;;
esac
e2e_finish
