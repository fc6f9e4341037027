#!/usr/bin/env bash
# One fault that needs the real platform, survived by cassivo.exe under Wine with mdb-sim on a Wine
# COM port and booth-sim as the photo booth application. Every scenario checks that no approved
# vend is acknowledged twice, that "D,END" follows the acknowledgement, that the tick goes on and
# that the next payment works once the fault has cleared.
#
#   run_fault.sh FAULT CASSIVO.exe BOOTH-SIM.exe MDB-SIM WINEPREFIX HOLD-FILE.exe WINDOW-MESSAGE.exe HTTP-LOG.exe
set -u
fault=$1
CASSIVO=$2
BOOTH_SIM=$3
MDB_SIM=$4
export WINEPREFIX=$(realpath -m "$5")
HOLD_FILE=$6
WINDOW_MESSAGE=$7
HTTP_LOG=$8
source "$(dirname "$0")/../../scripts/lib/scenario.sh"
system_prepare

other_port=$((com_port + 1))
documents_away="$(wine_documents).away"
fault_cleanup() {
    # hold-file runs until its input ends, http-log until it is ended.
    exec 7>&- 2>/dev/null
    kill -9 "$(prefix_pid http-log.exe)" 2>/dev/null
    [[ -e $documents_away || -L $documents_away ]] && mv -T "$documents_away" "$(wine_documents)"
    rm -f "$(wine_com_port "$other_port")"
    system_cleanup
}
trap fault_cleanup EXIT

# Selection first: the photo booth's "Ready" sets the price from IDLE and the vend request follows;
# a decline or a customer who walks away is reported as "Payment cancelled".
booth_setup --failed IDLE
fault_settings=("${common[@]}" alwaysIdle=dword:1 connectionMode=dword:0 "${action_settings[@]}")

# Over the whole diagnostic log: every "D,END" follows an acknowledgement sent since the one before,
# and no vend is acknowledged twice before it is ended.
ends_follow_acknowledgements() {
    tr -d '\r' <"$(diagnostic_log)" | awk '
        /Sending photo booth command: Payment accepted$/ { if (++told > 1) { print "  (acknowledged twice: " $0 ")"; bad = 1 } }
        /Tx: D,END$/ { if (told == 0) { print "  (D,END before any acknowledgement: " $0 ")"; bad = 1 } told = 0 }
        END { exit bad }'
}

# Starts the three with this month's journal and its pending file removed, waits for a first
# payment on record, and has hold-file lock the journal, as a spreadsheet program does.
lock_journal_after_a_payment() {
    reg_settings "${fault_settings[@]}"
    journal="$(journal_month_file)"
    pending="${journal%.csv}.pending.csv"
    rm -f "$journal" "$pending"
    start_mdb_sim --result-delay 1500
    start_booth_sim --mode 0 --status Ready "${booth_reactions[@]}"
    start_cassivo
    check "the first payment is acknowledged" wait_for "$booth" "$accepted" 60
    check "and its approval is in the journal" wait_for "$journal" ',approved,' 15
    hold_file "$journal"
    check "the journal is locked" wait_for "$system_tmp/hold.out" '^held' 30
}

# has_approved_rows N: true when the journal files hold at least N "approved" rows.
has_approved_rows() { (($(cat "$journal_folder"/payments-*.csv 2>/dev/null | grep -c ',approved,') >= $1)); }

# The journal files against the adapter's transcript: one "approved" row for every approval that
# reached the run of cassivo.exe that asked for the vend (the adapter approves on its own while no
# program listens; a run started later does not take that vend for its own), no row twice, payment
# numbers that never go back across the restarts. A run ended between the approval's line and its
# row on disk never told the photo booth nor completed the sale: the next start closed that payment
# as lost, so an approval without its row is one of those payments, requested and lost.
journal_follows_wire() {
    local approvals approved lost_unapproved rows
    approvals=$(awk '/< D,2$/ { run++ } /< D,REQ,[0-9]/ { asked = run } /-> RESULT \(approved\)/ { approved = 1 }
        approved && /> d,STATUS,RESULT,1/ { if (run == asked) n++; approved = 0 } END { print n + 0 }' "$wire")
    # The last approval's rows follow it within a tick.
    wait_until 5 has_approved_rows "$approvals"
    rows=$(cat "$journal_folder"/payments-*.csv | tr -d '\r' | grep -v 'Time,Payment,Event')
    approved=$(grep -c ',approved,' <<<"$rows")
    lost_unapproved=$(awk -F, '{ events[$2] = events[$2] "|" $3 }
        END { for (p in events) if (events[p] == "|requested|lost with the adapter") n++; print n + 0 }' <<<"$rows")
    ((approved <= approvals && approvals <= approved + lost_unapproved)) ||
        { echo "  ($approved approved rows for $approvals approvals on the wire, $lost_unapproved requested and lost)"; return 1; }
    # Every payment of the runs that were ended is closed on record, by its run or the next start.
    awk -F, '{ last[$2] = $3; if ($2 + 0 > top) top = $2 + 0 }
        END { for (p in last) if (p + 0 < top && last[p] ~ /^(requested|approved|booth told)$/) { print "  (payment " p " left open)"; bad = 1 } exit bad }' <<<"$rows" ||
        return 1
    [[ -z $(sort <<<"$rows" | uniq -d) ]] || { echo "  (a row twice)"; return 1; }
    awk -F, '{ if ($2 + 0 < last) { print "  (payment " $2 " after " last ")"; bad = 1 } last = $2 + 0 } END { exit bad }' <<<"$rows" ||
        return 1
    echo "  ($approved approved rows for $approvals approvals on the wire, $(wc -l <<<"$rows") rows)"
}

# The payment that follows the fault, asked for by the photo booth showing "Ready": acknowledged
# once, ended after its acknowledgement. approve_manually: mdb-sim waits for "approve".
next_payment_works() {
    local approve_manually=${1:-}
    local before_accepted before_requests before_ends
    before_accepted=$(count_lines "$booth" "$accepted")
    before_requests=$(count_lines "$wire" '< D,REQ,1\.50,3$')
    before_ends=$(count_lines "$wire" '< D,END$')
    check "the next payment is requested" wait_count "$wire" '< D,REQ,1\.50,3$' $((before_requests + 1)) 60
    [[ -n $approve_manually ]] && echo approve >&8
    check "the next payment is acknowledged to the photo booth" \
        wait_count "$booth" "$accepted" $((before_accepted + 1)) 30
    check "and ended on the wire" wait_count "$wire" '< D,END$' $((before_ends + 1)) 15
}

# The whole system up with a vend on the reader that waits for mdb-sim's "approve".
start_with_a_vend_waiting() {
    reg_settings "${fault_settings[@]}"
    start_mdb_sim --result-delay 1500 --manual-result
    start_booth_sim --mode 0 --status Ready "${booth_reactions[@]}"
    start_cassivo
    check "vend request on the wire" wait_for "$wire" '< D,REQ,1\.50,3$' 60
    check "the reader is in VEND" wait_for "$wire" '> d,STATUS,VEND' 15
}

# The whole system up and connected, the reader waiting for the photo booth (INIT).
start_with_the_reader_waiting() {
    reg_settings "${fault_settings[@]}"
    start_mdb_sim --result-delay 1500
    start_booth_sim --mode 0 --status Busy "${booth_reactions[@]}"
    start_cassivo
    check "connected on COM$com_port" wait_for "$(diagnostic_log)" "Connected to VUR2URA interface on COM$com_port" 40
    check "the reader is waiting for the photo booth (INIT)" wait_for "$wire" '> d,STATUS,INIT' 20
}

# The events of payment N in the journal file, in order, one a line (the quoted "not delivered,
# vend ended as failed" as it reads).
payment_events() {
    tr -d '\r' <"$journal" | sed -nE "s/^[^,]*,$1,(\"[^\"]*\"|[^,]*),.*/\1/p" | tr -d '"'
}

# The milliseconds of the day of a transcript line's time (HH:MM:SS.mmm at its start).
line_ms() { awk '{ split($1, t, ":"); printf "%d\n", ((t[1] * 60 + t[2]) * 60 + t[3]) * 1000 }' <<<"$1"; }

case "$fault" in
adapter_moved_to_another_port)
    # Unplugged while idle, plugged in again on the next COM number of the scan range.
    reg_settings "${fault_settings[@]}" maxComPort=dword:$((other_port + 1))
    start_mdb_sim --result-delay 1500
    start_booth_sim --mode 0 --status Busy "${booth_reactions[@]}"
    start_cassivo
    check "connected on COM$com_port" wait_for "$(diagnostic_log)" "Connected to VUR2URA interface on COM$com_port" 40
    check "the reader is waiting for the photo booth (INIT)" wait_for "$wire" '> d,STATUS,INIT' 20
    echo unplug >&8
    check "the lost adapter is noticed" wait_for "$(diagnostic_log)" 'Unable to connect to VUR2URA interface' 40
    echo "plug $(wine_com_port "$other_port")" >&8
    check "reconnected on COM$other_port" \
        wait_for "$(diagnostic_log)" "Connected to VUR2URA interface on COM$other_port" 40
    echo "status Ready" >&9
    next_payment_works
    check "no payment before the move was acknowledged" test "$(count_lines "$booth" "$accepted")" -eq 1
    ;;
adapter_falls_silent_and_answers_again)
    # A hung adapter: it stays on its port but answers nothing, then answers again.
    start_with_the_reader_waiting
    echo silent >&8
    check "the silent adapter is noticed and given up" \
        wait_for "$(diagnostic_log)" "MDB-USB interface not answering on COM$com_port, disconnected" 30
    check "reconnect attempts fail while it is silent" \
        wait_for "$(diagnostic_log)" 'Unable to connect to VUR2URA interface' 30
    echo talk >&8
    check "found again on COM$com_port" \
        wait_count "$(diagnostic_log)" "Connected to VUR2URA interface on COM$com_port" 2 40
    echo "status Ready" >&9
    next_payment_works
    check "acknowledged once" test "$(count_lines "$booth" "$accepted")" -eq 1
    ;;
adapter_floods_the_line)
    # An adapter (or another device on its port) that sends without pause: first garbage without a
    # line end, which is dropped, told once and given up like a silent adapter; once it talks sense
    # again payments go on; then garbage lines between the replies while payments run, during which
    # cassivo.exe is closed and ends at once.
    start_with_the_reader_waiting
    echo flood >&8
    check "the endless line is dropped and told" \
        wait_for "$(diagnostic_log)" "sent a line of more than 256 characters, dropped" 20
    check "the babbling adapter is given up like a silent one" \
        wait_for "$(diagnostic_log)" "MDB-USB interface not answering on COM$com_port, disconnected" 30
    check "reconnect attempts fail while it babbles" \
        wait_for "$(diagnostic_log)" 'Unable to connect to VUR2URA interface' 30
    echo calm >&8
    check "found again on COM$com_port" \
        wait_count "$(diagnostic_log)" "Connected to VUR2URA interface on COM$com_port" 2 40
    echo "status Ready" >&9
    next_payment_works
    longest=$(tr -d '\r' <"$(diagnostic_log)" | grep 'Rx: ' | awk '{ if (length > n) n = length } END { print n + 0 }')
    check "the traffic log keeps only the head of the endless line ($longest characters)" test "$longest" -lt 400
    echo "flood lines" >&8
    polls=$(count_lines "$wire" '< D,STATUS$')
    sleep 5
    check "polls go on while garbage lines come without pause" \
        test "$(count_lines "$wire" '< D,STATUS$')" -ge $((polls + 3))
    closing=$SECONDS
    check "cassivo.exe ends when its window is closed while the adapter floods" stop_cassivo
    check "within a few seconds ($((SECONDS - closing)) s)" test $((SECONDS - closing)) -le 10
    echo calm >&8
    ;;
photo_booth_closed_mid_payment_and_restarted)
    start_with_a_vend_waiting
    stop_booth_sim
    sleep 3
    echo approve >&8
    check "the reader approves while the photo booth is away" wait_for "$wire" '> d,STATUS,RESULT,1,' 15
    sleep 5
    check "no D,END while no photo booth has been told" test "$(count_lines "$wire" '< D,END$')" -eq 0
    check "nothing sent to a closed photo booth" \
        test "$(count_lines "$(diagnostic_log)" 'Sending photo booth command')" -eq 0
    start_booth_sim --mode 0 --status Ready "${booth_reactions[@]}"
    check "the restarted photo booth hears of the approval" wait_for "$booth" "$accepted" 20
    check "the vend is ended after that" wait_for "$wire" '< D,END$' 15
    sleep 2
    check "acknowledged once" test "$(count_lines "$booth" "$accepted")" -eq 1
    next_payment_works manually
    ;;
photo_booth_not_answering)
    # The photo booth hangs just as the approval comes. cassivo.exe waits for it a bounded time,
    # then ends the vend as failed ("D,END,-1", never "D,END": the customer is not charged for what
    # the photo booth may never have heard of), and its window goes on meanwhile; the reader
    # thread goes on polling.
    hang_seconds=15
    journal="$(journal_month_file)"
    start_with_a_vend_waiting
    echo "hang $hang_seconds" >&9
    check "the photo booth stops answering" wait_for "$booth" "hang $hang_seconds" 10
    echo approve >&8
    check "the reader approves" wait_for "$wire" '> d,STATUS,RESULT,1,' 15
    check "cassivo.exe sends Payment accepted" \
        wait_for "$(diagnostic_log)" 'Sending photo booth command: Payment accepted' 10
    check "and does not wait for the photo booth beyond its bound" \
        wait_for "$(diagnostic_log)" 'Approved payment not acknowledged: the photo booth application did not answer' 5
    check "the vend is ended as failed on the wire" wait_for "$wire" '< D,END,-1$' 10
    held=$(tr -d '\r' <"$(diagnostic_log)" | awk -F': ' '
        function at(t) { split(t, p, ":"); return p[1] * 3600 + p[2] * 60 + p[3] }
        sent && $2 == "MDB Status" { print at($1) - sent; exit }
        /Sending photo booth command: Payment accepted$/ { sent = at($1) }')
    echo "recorded: the tick waited about ${held:-?} s for the photo booth (it hung for ${hang_seconds} s)"
    check "the window's thread went on within the bound" test "${held:-99}" -le 3
    polls=$(count_lines "$wire" '< D,STATUS$')
    sleep 3
    check "the reader thread goes on polling meanwhile" test "$(count_lines "$wire" '< D,STATUS$')" -ge $((polls + 2))
    check "the tick goes on while the photo booth hangs" \
        wait_for "$(diagnostic_log)" 'MDB Status: IDLE' 10
    check "the failed vend is in the journal" wait_for "$journal" ',"not delivered, vend ended as failed",' 5
    check "the photo booth answers again" wait_for "$booth" '^[0-9:.]+ answering$' $((hang_seconds + 10))
    check "no D,END for the vend the photo booth was not told of" test "$(count_lines "$wire" '< D,END$')" -eq 0
    # The photo booth went on showing "Ready": the next payment was asked for meanwhile.
    check "the next payment is requested" wait_count "$wire" '< D,REQ,1\.50,3$' 2 30
    echo approve >&8
    check "the next payment is acknowledged to the photo booth" wait_count "$booth" "$accepted" 1 30
    check "and ended on the wire" wait_count "$wire" '< D,END$' 1 15
    ;;
registry_values_of_wrong_types)
    # Values whose type or size is wrong are ignored one by one: each setting keeps its default
    # and an action that cannot be read is left out. An expandable string is read as a string. A
    # journal folder that is no full path is not used: the journal stays in the default folder.
    pay_json=${actions[1]}
    # In a REGEDIT4 file the bytes of an expandable string are ANSI text.
    pay_bytes=$(printf '%s\0' "$pay_json" | od -An -tx1 -v | tr -s ' \n' ',,' | sed 's/^,//; s/,$//')
    reg_settings debugLevel=dword:6 autoConnect=dword:1 minComPort=dword:$com_port \
        maxComPort=hex\(b\):02,00,00,00,00,00,00,00 connectionMode=hex\(1\):31,00,00,00 \
        alwaysIdle=hex:00 startupMinimized=hex\(7\):31,00,00,00,00,00 \
        disableWhenNotInPhotoBoothMode=hex\(4\):01,00 settingsPassword=dword:1234 \
        "Fotivo_action01=sz:${actions[0]}" \
        "Fotivo_action02=hex(2):$pay_bytes" \
        "Fotivo_action03=dword:7" \
        "Fotivo_action04=sz:not JSON at all" \
        "Fotivo_action05=sz:${actions[3]}" \
        "Fotivo_action06=hex:de,ad,be,ef" "boothName=sz:$booth_name" 'journalFolder=sz:Booths\Cassivo'
    reg_types=$("${wine_run[@]}" reg query "$settings_key" 2>/dev/null | tr -d '\r' | awk '{ print $1 ":" $2 }' | tr '\n' ' ')
    check "the values are in the registry with their wrong types" \
        grep -q 'alwaysIdle:REG_BINARY.*Fotivo_action02:REG_EXPAND_SZ.*maxComPort:REG_QWORD' <<<"$reg_types"
    start_mdb_sim --result-delay 1500
    start_booth_sim --mode 0 --status Ready "${booth_reactions[@]}"
    start_cassivo
    check "connected on COM$com_port (the scan runs to the default COM20)" \
        wait_for "$(diagnostic_log)" "Connected to VUR2URA interface on COM$com_port" 40
    check "selection first, the default, on the wire (D,2)" wait_for "$wire" '< D,2$' 10
    check "the expandable string's action asks for the payment" wait_for "$wire" '< D,REQ,1\.50,3$' 60
    check "the payment is acknowledged" wait_for "$booth" "$accepted" 30
    check "and ended" wait_for "$wire" '< D,END$' 15
    check "the journal folder that is no full path is told of" \
        wait_for "$(diagnostic_log)" 'The journal folder Booths.Cassivo in the settings cannot be used .The journal folder must be a full path' 5
    check "and the payment is on record in the default folder" wait_for "$(journal_month_file)" ',booth told,' 10
    check "cassivo.exe ends when its window is closed" stop_cassivo
    check "the defaults are written back in their own types" \
        test "$(reg_value maxComPort) $(reg_value connectionMode) $(reg_value alwaysIdle) $(reg_value startupMinimized)" = "0x14 0x0 0x1 0x0"
    check "the settings that were sound are kept" test "$(reg_value minComPort) $(reg_value debugLevel)" = "0x$com_port 0x6"
    names=$(for i in 1 2 3 4 5 6; do reg_value Fotivo_action0$i | grep -o '"name":"[^"]*"'; done | tr '\n' ' ')
    check "every readable action kept, in order ($names)" \
        test "$names" = '"name":"Enable" "name":"Pay" "name":"" "name":"Paid" '
    ;;
diagnostic_log_locked_or_not_writable)
    reg_settings "${fault_settings[@]}"
    start_mdb_sim --result-delay 1500
    start_booth_sim --mode 0 --status Busy "${booth_reactions[@]}"
    start_cassivo
    log=$(diagnostic_log)
    check "connected" wait_for "$log" "Connected to VUR2URA interface on COM$com_port" 40
    # Another program holds the file open without sharing it.
    hold_file "$log"
    check "the log file is locked" wait_for "$system_tmp/hold.out" '^held' 30
    size=$(stat -c %s "$log")
    echo "status Ready" >&9
    next_payment_works
    check "nothing written to the locked file" test "$(stat -c %s "$log")" -eq "$size"
    exec 7>&-
    check "the lock is released" wait_for "$system_tmp/hold.out" '^released' 15
    check "the next line goes into the file again" wait_for "$log" 'Tx: D,STATUS' 15
    # A folder where the file should be: it cannot be written by anyone (a read-only attribute
    # would not do under Wine run as root, which writes such files all the same).
    rm -f "$log"
    mkdir "$log"
    next_payment_works
    check "the folder in the file's place is left alone" test -d "$log"
    rmdir "$log"
    check "once it is gone the next line creates the file" wait_for "$log" 'Tx: D,STATUS' 15
    check "acknowledgements and D,END in order in the file" ends_follow_acknowledgements
    ;;
documents_folder_missing)
    reg_settings "${fault_settings[@]}"
    rm -f "$(diagnostic_log)"
    mv -T "$(wine_documents)" "$documents_away"
    start_mdb_sim --result-delay 1500
    start_booth_sim --mode 0 --status Ready "${booth_reactions[@]}"
    start_cassivo
    check "connected without a Documents folder (D,2 on the wire)" wait_for "$wire" '< D,2$' 40
    next_payment_works
    check "the Documents folder was not made up" test ! -e "$(wine_documents)"
    mv -T "$documents_away" "$(wine_documents)"
    check "once the folder is back the next line creates the log" wait_for "$(diagnostic_log)" 'Tx: D,STATUS' 15
    next_payment_works
    ;;
journal_locked_by_another_program)
    # A spreadsheet program holds the journal open without sharing it for 30 s.
    lock_journal_after_a_payment
    held_at=$SECONDS
    size=$(stat -c %s "$journal")
    next_payment_works
    next_payment_works
    check "nothing written to the locked journal" test "$(stat -c %s "$journal")" -eq "$size"
    check "the approvals are on disk all the same, in the pending file" \
        test "$(count_lines "$pending" ',approved,')" -eq 2
    check "the event log says so once" \
        test "$(count_lines "$(diagnostic_log)" 'Payment journal .* cannot be written')" -eq 1
    ((SECONDS - held_at < 30)) && sleep $((30 - (SECONDS - held_at)))
    exec 7>&-
    check "the lock is released" wait_for "$system_tmp/hold.out" '^released' 15
    check "the pending rows are moved at the next tick" wait_for "$(diagnostic_log)" 'Payment journal written again' 15
    check "and the pending file is gone" test ! -e "$pending"
    next_payment_works
    check "every acknowledgement has its approval and booth told rows, in order, none twice" journal_follows_booth
    ;;
journal_locked_at_exit)
    # A spreadsheet program still has the journal open when Cassivo is closed.
    lock_journal_after_a_payment
    next_payment_works
    check "cassivo.exe ends when its window is closed" stop_cassivo
    exec 7>&-
    check "the lock is released" wait_for "$system_tmp/hold.out" '^released' 15
    check "every acknowledged approval is on disk, the last in the pending file" \
        test "$(cat "$journal" "$pending" | grep -c ',approved,')" -eq "$(count_lines "$booth" "$accepted")" -a \
        "$(count_lines "$pending" ',approved,')" -eq 1
    # The next start moves the pending rows into the month's file.
    start_cassivo
    check "the pending rows are moved at the next start" wait_until 15 test ! -e "$pending"
    next_payment_works
    check "every acknowledgement has its approval and booth told rows, in order, none twice" journal_follows_booth
    check "cassivo.exe ends when its window is closed" stop_cassivo
    ;;
journal_edited_by_hand)
    # The operator typed a note into a row in a text editor and saved without a last line end.
    reg_settings "${fault_settings[@]}"
    journal="$(journal_month_file)"
    rm -rf "$(dirname "$journal")"
    mkdir -p "$(dirname "$journal")"
    day="$(date +%Y-%m-%d) 08:00:00 +00:00"
    printf '\xEF\xBB\xBFTime,Payment,Event,Amount,Amount text,Product,Connection mode,Photo booth status,COM port\r\n%s\r\n%s\r\n%s' \
        "$day,1,requested,150,1.50,3,Fotivo,Ready (5\" prints),COM3" \
        "$day,1,approved,150,1.50,3,Fotivo,Ready,COM3 - refunded \"by hand\"" \
        "$day,1,completed,150,1.50,3,Fotivo,Ready,COM3" >"$journal"
    cp "$journal" "$system_tmp/edited.csv"
    start_mdb_sim --result-delay 1500
    start_booth_sim --mode 0 --status Ready "${booth_reactions[@]}"
    start_cassivo
    next_payment_works
    wait_for "$journal" ',2,completed,' 5 # the last row
    check "the edited file is still there, every byte of it, with the new rows after" \
        cmp -n "$(stat -c %s "$system_tmp/edited.csv")" "$system_tmp/edited.csv" "$journal"
    check "the new rows begin on a line of their own and number on from the file" \
        grep -q $'^[0-9-]* [0-9:]* [-+][0-9:]*,2,approved,' "$journal"
    check "nothing set aside" test -z "$(ls "$(dirname "$journal")" | grep unreadable)"
    check "cassivo.exe ends when its window is closed" stop_cassivo
    ;;
killed_at_random_moments)
    reg_settings "${fault_settings[@]}"
    journal_folder="$(wine_documents)/Cassivo"
    rm -rf "$journal_folder"
    start_mdb_sim --result-delay 1500
    start_booth_sim --mode 0 --status Ready "${booth_reactions[@]}"
    # As a power cut does: the process ends at once, at any moment of a payment.
    for round in 1 2 3 4 5 6 7 8; do
        start_cassivo
        check "start $round: connected" wait_count "$wire" '< D,2$' "$round" 40
        sleep "$((1 + RANDOM % 9)).$((RANDOM % 10))"
        kill -9 "$(prefix_pid cassivo.exe)"
        wait "$cassivo_pid" 2>/dev/null
    done
    start_cassivo
    check "the start after a kill says the run before did not end through a close" \
        wait_for "$(diagnostic_log)" 'Cassivo did not end through a close the last time: it was last seen running at ' 30
    next_payment_works
    next_payment_works
    check "every approval on the wire has its row, none twice, numbers running on" journal_follows_wire
    ;;
started_twice)
    # A second click on the Start-menu entry, or a manual start beside the one with Windows, while
    # Cassivo runs minimised with the adapter connected.
    reg_settings "${fault_settings[@]}" startupMinimized=dword:1
    journal="$(journal_month_file)"
    rm -f "$journal"
    start_mdb_sim --result-delay 1500
    start_booth_sim --mode 0 --status Busy "${booth_reactions[@]}"
    start_cassivo
    log=$(diagnostic_log)
    check "connected on COM$com_port" wait_for "$log" "Connected to VUR2URA interface on COM$com_port" 40
    first_pid=$cassivo_pid
    "${wine_run[@]}" "$CASSIVO" >"$system_tmp/second.out" 2>&1 &
    second_pid=$!
    system_pids+=($second_pid)
    second_rc="still running"
    wait_until 5 process_ended "$second_pid" && { wait "$second_pid"; second_rc=$?; }
    check "the second start ends within 5 s with exit code 0 ($second_rc)" test "$second_rc" = 0
    check "and says so in the diagnostic log" \
        wait_for "$log" 'Cassivo is already running: its window was brought to the front, this start ends' 5
    check "the first goes on" kill -0 "$first_pid"
    echo "status Ready" >&9
    next_payment_works
    check "acknowledged once" test "$(count_lines "$booth" "$accepted")" -eq 1
    check "one program on the adapter (one D,2 on the wire)" test "$(count_lines "$wire" '< D,2$')" -eq 1
    check "cassivo.exe ends when its window is closed" stop_cassivo
    start_cassivo
    check "a start after it was closed runs (D,2 on the wire)" wait_count "$wire" '< D,2$' 2 40
    next_payment_works
    check "every acknowledgement has its approval and booth told rows, in order, none twice" journal_follows_booth
    check "no payment number twice among the approvals" \
        test -z "$(tr -d '\r' <"$journal" | grep ',approved,' | cut -d, -f2 | sort | uniq -d)"
    ;;
approval_crosses_the_photo_booth_cancel)
    # A customer pays; the next one comes a moment later, and the photo booth cancels right after
    # that vend request has gone out (the selection made, the customer changed their mind). The
    # cancel reaches the reader during the vend, too late: its approval was decided, and it reports
    # it all the same. The approval belongs to the cancelled vend: it is ended as failed
    # ("D,END,-1", never "D,END"), the photo booth never hears "Payment accepted" for it, and the
    # journal has the failed vend's rows. The next customer pays as usual.
    # Authorization first: "Pay" asks 1.50 for product 3 while the photo booth shows "Ready", and so
    # does "Pay next" while it shows "Next customer", telling it "Selection made", upon which it
    # shows "Stop" 0.3 s later, which "Stop" cancels. Every result line is said twice.
    actions=("$(action Enable INIT Ready)" "$(action Pay CREDIT Ready amount=150 product=3)"
        "$(action Failed IDLE '.*' isRegEx=true trigger=true command='Payment cancelled')"
        "$(action Paid RESULT '.*' isRegEx=true command='Payment accepted')"
        "$(action 'Pay next' CREDIT 'Next customer' amount=150 product=3 command='Selection made')"
        "$(action Stop CREDIT Stop cancel=true)")
    settings=("${common[@]}" alwaysIdle=dword:0 connectionMode=dword:0)
    for n in "${!actions[@]}"; do settings+=("$(printf 'Fotivo_action%02d=sz:%s' $((n + 1)) "${actions[n]}")"); done
    reg_settings "${settings[@]}"
    journal="$(journal_month_file)"
    rm -rf "$(dirname "$journal")"
    start_mdb_sim --result-delay 1500 --approve-despite-cancel --repeat-result 2
    start_booth_sim --mode 0 --status Ready \
        --on "Payment accepted" --show "Taking photos" --after 1 --show "Next customer" \
        --on "Selection made" --after 0.3 --show "Stop" \
        --on "Payment cancelled" --show "Payment cancelled" --after 2 --show "Ready"
    start_cassivo
    check "connected on COM$com_port" wait_for "$(diagnostic_log)" "Connected to VUR2URA interface on COM$com_port" 40
    check "the reader is idle" wait_for "$wire" '> d,STATUS,IDLE' 20
    echo tap >&8
    check "the first customer is told and charged" wait_for "$wire" '< D,END$' 30
    check "the reader is idle again" wait_for "$wire" 'RESULT -> IDLE \(vend completed\)' 10
    echo tap >&8
    check "the second customer's vend request goes out" wait_count "$wire" '< D,REQ,1\.50,3$' 2 20
    check "the photo booth cancels it while the reader is in CREDIT" \
        wait_for "$(diagnostic_log)" "Action: 'Stop', CREDIT cancel transaction" 10
    check "the reader approves the vend despite the cancel" \
        wait_for "$wire" 'VEND -> RESULT \(approved despite the cancel\)' 15
    check "the approval is ended as failed on the wire" wait_for "$wire" '< D,END,-1$' 15
    check "the failed vend is in the journal" wait_for "$journal" ',2,"not delivered, vend ended as failed",' 10
    check "the photo booth hears of the failure" wait_for "$booth" 'text="Payment cancelled"' 15
    check "and shows Ready again" wait_for "$booth" 'status "Ready"' 10
    echo tap >&8
    check "the third customer's vend request goes out" wait_count "$wire" '< D,REQ,1\.50,3$' 3 20
    check "the third customer is told and charged" wait_count "$wire" '< D,END$' 2 30
    check "on record as a sale" wait_for "$journal" ',3,completed,' 10
    second_request=$(grep -m2 '< D,REQ,1\.50,3$' "$wire" | tail -n 1)
    first_end=$(grep -m1 '< D,END$' "$wire")
    gap=$(($(line_ms "$second_request") - $(line_ms "$first_end")))
    check "the second customer came within 5 s of the sale ($gap ms)" test "$gap" -ge 0 -a "$gap" -lt 5000
    # Between the second vend request and the third: the cancel, the crossing approval said twice,
    # its failed end, and no D,END.
    crossing=$(awk '/< D,REQ,1\.50,3$/ { n++ } n == 2' "$wire")
    check "the cancel went out after the vend request" grep -q '< D,REQ,-1$' <<<"$crossing"
    check "the approval reached Cassivo twice" test "$(grep -c '> d,STATUS,RESULT,1,' <<<"$crossing")" -ge 2
    check "no D,END for the cancelled vend" test "$(grep -c '< D,END$' <<<"$crossing")" -eq 0
    check "D,END,-1 for it" grep -q '< D,END,-1$' <<<"$crossing"
    check "one D,END for each of the two sales" test "$(count_lines "$wire" '< D,END$')" -eq 2
    # The photo booth's side: nothing accepted between the cancelled customer's selection and the
    # next "Ready".
    check "the photo booth never hears Payment accepted for the cancelled customer" \
        awk '/text="Selection made"/ { in_vend = 1 } in_vend && /text="Payment accepted"/ { exit 1 }
            in_vend && /status "Ready"/ { in_vend = 0 }' "$booth"
    check "Payment accepted twice in all, for the two sales" test "$(count_lines "$booth" "$accepted")" -eq 2
    check "the first payment is a sale on record ($(payment_events 1 | tr '\n' '/'))" \
        test "$(payment_events 1 | tr '\n' '/')" = "requested/approved/booth told/completed/"
    check "the cancelled one is requested, approved, ended as failed ($(payment_events 2 | tr '\n' '/'))" \
        test "$(payment_events 2 | tr '\n' '/')" = "requested/approved/not delivered, vend ended as failed/"
    check "the third is a sale ($(payment_events 3 | tr '\n' '/'))" \
        test "$(payment_events 3 | tr '\n' '/')" = "requested/approved/booth told/completed/"
    check "acknowledgements and D,END in order in the diagnostic log" ends_follow_acknowledgements
    ;;
closed_in_the_middle_of_a_vend)
    # Asked to close (as the setup program does before an upgrade) while a vend is under way:
    # cassivo.exe finishes it first, acknowledged and completed, then closes and says why.
    start_with_a_vend_waiting
    "${wine_run[@]}" taskkill /IM cassivo.exe >/dev/null 2>&1
    check "asked to close, it waits for the payment in hand" \
        wait_for "$(diagnostic_log)" 'Asked to close while a payment is in hand' 10
    echo approve >&8
    check "the photo booth hears of the approval" wait_for "$booth" "$accepted" 10
    check "the sale is completed" wait_for "$wire" '< D,END$' 10
    check "then it closes, and says why" wait_for "$(diagnostic_log)" 'Cassivo closes: the payment in hand has ended' 10
    check "cassivo.exe has ended" wait_until 15 process_ended "$cassivo_pid"
    check "the sale was completed before the stop sequence" \
        awk '/< D,END$/ && !e { e = NR } /< D,END,-1$/ && !s { s = NR } END { exit !(e && s && e < s) }' "$wire"
    ;;
closed_while_settings_are_open)
    # The setup program asks to close while the operator left Settings open, something typed in
    # them, and a vend is under way: the settings end as cancelled and keep nothing typed, the
    # payment in hand is finished, and cassivo.exe ends.
    start_with_a_vend_waiting
    check "Settings... is clicked" window_message click "Cassivo - *" 1004
    check "Settings are open, a port typed in them" window_message settext Settings 1006 7
    window_message close "Cassivo - *"
    closed_at=$SECONDS
    echo approve >&8
    check "the settings end as cancelled, and the event log says so" wait_for "$(diagnostic_log)" \
        "Cassivo closes: the window 'Settings' was open and is closed as cancelled; its changes are not kept" 10
    check "the photo booth hears of the approval" wait_for "$booth" "$accepted" 10
    check "the sale is completed" wait_for "$wire" '< D,END$' 10
    check "cassivo.exe has ended" wait_until 10 process_ended "$cassivo_pid"
    check "within 10 s of the close" test $((SECONDS - closed_at)) -le 10
    ;;
booth_name_used_by_another_booth)
    # Another booth, "Hall", keeps its journal in this booth's journal folder (a share). Renamed
    # "hall" in the settings, this booth would write Hall's files, which Windows does not tell apart
    # by case: the name is refused in words, the booth keeps its name, and Hall's file is untouched.
    hall_file="$(wine_documents)/Cassivo/payments-Hall-$(date +%Y-%m).csv"
    mkdir -p "$(dirname "$hall_file")"
    printf '\xEF\xBB\xBFTime,Payment,Event,Amount,Amount text,Product,Connection mode,Photo booth status,COM port\r\n' >"$hall_file"
    printf '2027-01-02 09:00:00 +01:00,1,requested,150,1.50,3,Fotivo,Ready,COM3\r\n' >>"$hall_file"
    hall_before=$(md5sum <"$hall_file")
    reg_settings "${fault_settings[@]}"
    start_mdb_sim --result-delay 1500
    start_booth_sim --mode 0 --status Ready "${booth_reactions[@]}"
    start_cassivo
    check "a first payment is acknowledged" wait_for "$booth" "$accepted" 60
    check "Settings... is clicked" window_message click "Cassivo - *" 1004
    check "the booth is renamed hall" window_message settext Settings 1070 hall
    check "OK is clicked" window_message click Settings 1
    check "the name is refused in words" window_shows Cassivo \
        "Booth name 'hall' is already used in this journal folder by 'Hall'."
    check "the refusal is acknowledged" window_message click Cassivo 1
    check "the settings are cancelled" window_message click Settings 2
    check "a second payment goes on under the booth's name" wait_count "$booth" "$accepted" 2 60
    check "the booth keeps its name" test "$(reg_value boothName)" = "Booth1"
    check "Hall's file is untouched" test "$(md5sum <"$hall_file")" = "$hall_before"
    check "the booth's payments are in its own file" wait_for "$(journal_month_file)" ',booth told,' 10
    ;;
heartbeat_while_the_booth_can_take_payments)
    # The heartbeat, set through the real settings dialog, calls a monitoring service every minute
    # while the booth can take payments; none from the moment the adapter falls silent until it is
    # back (the service, here at a push address, hears the failure at once); none after cassivo.exe
    # is killed, which only the service can then tell.
    calls="$system_tmp/calls.txt"
    "${wine_run[@]}" "$HTTP_LOG" 18765 </dev/null >"$calls" 2>&1 &
    system_pids+=($!)
    start_with_the_reader_waiting
    check "Settings... is clicked" window_message click "Cassivo - *" 1004
    check "the heartbeat address is typed" \
        window_message settext Settings 1076 "http://127.0.0.1:18765/api/push/SECRET?status=up&msg=OK"
    check "every minute" window_message settext Settings 1077 1
    check "OK is clicked" window_message click Settings 1
    # Stored, and not as typed.
    stored_enciphered() { local value; value=$(reg_value heartbeatAddress); [[ -n $value && $value != *SECRET* ]]; }
    check "the address is stored enciphered" wait_until 10 stored_enciphered
    check "the first call comes at once" wait_for "$calls" 'GET /api/push/SECRET\?status=up&msg=OK' 20
    check "and the next a minute later" wait_count "$calls" 'status=up' 2 75
    echo silent >&8
    check "the adapter falls silent and is given up" \
        wait_for "$(diagnostic_log)" "MDB-USB interface not answering on COM$com_port, disconnected" 30
    check "the failure is reported at once" wait_for "$calls" 'GET /api/push/SECRET\?status=down&msg=OK' 10
    ups=$(count_lines "$calls" 'status=up')
    sleep 70
    check "no call while the booth cannot take payments" test "$(count_lines "$calls" 'status=up')" -eq "$ups"
    echo talk >&8
    check "found again" wait_count "$(diagnostic_log)" "Connected to VUR2URA interface on COM$com_port" 2 40
    check "the calls go on at once" wait_count "$calls" 'status=up' $((ups + 1)) 20
    check "the address's secret is in no log line" bash -c "! grep -q SECRET '$(diagnostic_log)'"
    kill -9 "$(prefix_pid cassivo.exe)"
    wait "$cassivo_pid" 2>/dev/null
    all=$(wc -l <"$calls")
    sleep 70
    check "none after cassivo.exe is killed" test "$(wc -l <"$calls")" -eq "$all"
    start_cassivo
    check "started again, it calls again" wait_count "$calls" 'status=up' $((ups + 2)) 60
    ;;
*)
    echo "unknown fault $fault"
    exit 64
    ;;
esac
if [[ $fault != registry_values_of_wrong_types ]]; then
    [[ $fault == adapter_floods_the_line ]] || check "cassivo.exe ends when its window is closed" stop_cassivo
    names=$(for i in 1 2 3 4; do reg_value Fotivo_action0$i | grep -o '"name":"[^"]*"'; done | tr '\n' ' ')
    check "no action lost" test "$names" = '"name":"Enable" "name":"Pay" "name":"Failed" "name":"Paid" '
    check "no setting lost" test "$(reg_value autoConnect) $(reg_value minComPort)" = "0x1 0x$com_port"
fi
# Between two "Ready" of the photo booth at most one "Payment accepted".
check "no vend acknowledged twice on the photo booth's side" \
    awk '/text="Payment accepted"/ { n++ } /status "Ready"/ { n = 0 } n > 1 { exit 1 }' "$booth"
e2e_finish
