#!/usr/bin/env bash
# Two booths keep their journals in one folder, as on a network share: two runs of cassivo.exe, each
# in a Wine prefix of its own with its own adapter (mdb-sim) and photo booth (booth-sim), take
# payments at the same time, and another program holds one booth's month file for a while, as a
# synchronisation service does. Each booth writes only files of its own, numbers its own payments
# from 1 and loses no row, and the summary of every booth adds up to the two journals.
#
#   run_two_booths.sh CASSIVO.exe BOOTH-SIM.exe MDB-SIM HOLD-FILE.exe PRINT-BOOTH-SALES.exe PREFIX
#
# Each booth runs this script again: run_two_booths.sh --booth NAME hold|free FOLDER ARGS...
set -u
if [[ ${1:-} == --booth ]]; then
    booth_name=$2 hold=$3 shared=$4
    shift 4
fi
CASSIVO=$1
BOOTH_SIM=$2
MDB_SIM=$3
HOLD_FILE=$4
PRINT_BOOTH_SALES=$5
base=$(realpath -m "$6")
month=$(date +%Y-%m)

if [[ -n ${booth_name:-} ]]; then
    # One booth: payments every few seconds until at least five are acknowledged, its month file
    # held by another program during two of them when asked.
    export WINEPREFIX="$base-$booth_name"
    source "$(dirname "$0")/../../scripts/lib/scenario.sh"
    system_prepare
    booth_setup IDLE
    reg_settings "${common[@]}" alwaysIdle=dword:1 connectionMode=dword:0 "${action_settings[@]}" \
        "journalFolder=sz:$(winepath_of "$shared")"
    start_mdb_sim --customer-every 3 --result-delay 1500
    start_booth_sim --mode 0 --status Ready "${booth_reactions[@]}"
    start_cassivo
    journal="$shared/payments-$booth_name-$month.csv"
    check "a first payment is on record in the shared folder" wait_for "$journal" ',approved,' 90
    if [[ $hold == hold ]]; then
        hold_file "$journal"
        check "another program holds the month file" wait_for "$system_tmp/hold.out" '^held' 30
        check "two payments are acknowledged while it is held" \
            wait_count "$booth" "$accepted" $(($(count_lines "$booth" "$accepted") + 2)) 60
        exec 7>&-
        check "the file is released" wait_for "$system_tmp/hold.out" '^released' 15
        check "the rows kept beside it are moved into it" \
            wait_for "$(diagnostic_log)" 'Payment journal written again' 15
    fi
    check "five payments are acknowledged" wait_count "$booth" "$accepted" 5 120
    check "cassivo.exe ends when its window is closed" stop_cassivo
    check "every acknowledgement has its approval and booth told rows, in order, none twice" journal_follows_booth
    check "its payments are numbered from 1" \
        bash -c "tr -d '\r' <'$journal' | awk -F, 'NR == 2 { exit \$2 != 1 }'"
    count_lines "$booth" "$accepted" >"$base-$booth_name.acknowledged"
    e2e_finish
    exit
fi

source "$(dirname "$0")/../../scripts/lib/booth-system.sh"
source "$(dirname "$0")/../../scripts/lib/check.sh"
shared="$base/shared"
rm -rf "$shared" "$base"-*.acknowledged
mkdir -p "$shared"

# The second booth on a display of its own, as on another PC.
"$0" --booth Hall hold "$shared" "$@" >"$base.hall.out" 2>&1 &
hall=$!
DISPLAY='' "$0" --booth Garden free "$shared" "$@" >"$base.garden.out" 2>&1 &
garden=$!
wait "$hall"
hall_result=$?
wait "$garden"
garden_result=$?
sed 's/^/Hall: /' "$base.hall.out"
sed 's/^/Garden: /' "$base.garden.out"
check "the booth Hall took its payments" test "$hall_result" -eq 0
check "the booth Garden took its payments" test "$garden_result" -eq 0

files=$(ls "$shared" | tr '\n' ' ')
check "each booth wrote only files of its own" test "$files" = \
    "payment-number-Garden.txt payment-number-Hall.txt payments-Garden-$month.csv payments-Hall-$month.csv "

# approved_sum FILE: the approved rows of FILE and their sum in cents, "COUNT|CENTS".
approved_sum() {
    tr -d '\r' <"$1" | awk -F, '$3 == "approved" { n++; sum += $4 } END { printf "%d|%d", n, sum }'
}
export WINEPREFIX="$base-Hall"
summary=$("${wine_run[@]}" "$PRINT_BOOTH_SALES" "$(winepath_of "$shared")" Hall 2>/dev/null | tr -d '\r')
echo "$summary" | sed 's/^/summary: /'
for name in Garden Hall; do
    acknowledged=$(cat "$base-$name.acknowledged" 2>/dev/null)
    from_file=$(approved_sum "$shared/payments-$name-$month.csv")
    line=$(grep "^$name|" <<<"$summary")
    check "the summary's line of $name adds up to its journal ($from_file)" \
        test "$(cut -d'|' -f5,6 <<<"$line")" = "$from_file"
    check "and to the payments its photo booth was told of ($acknowledged)" test "${from_file%|*}" = "$acknowledged"
    check "with the time of its last sale" grep -Eq '\|[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9:]{8} [+-][0-9:]{5}$' <<<"$line"
done
check "the summary marks the booth that reads it" grep -q '^Hall|this|' <<<"$summary"
check "and has one line per booth" test "$(wc -l <<<"$summary")" -eq 2
((failures == 0))
