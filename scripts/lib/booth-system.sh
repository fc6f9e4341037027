# Running the whole booth system under Wine: cassivo.exe, mdb-sim on a Wine COM port and booth-sim
# as the photo booth application, all on one display. Used by the end-to-end tests and the demo.
#
# The caller sets CASSIVO, BOOTH_SIM, MDB_SIM and WINEPREFIX (absolute), sources this file, and
# calls the functions below. Every wait has a deadline.

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
source "$root/scripts/lib/wait.sh"
source "$root/scripts/lib/wine.sh"
source "$root/scripts/lib/mdb-sim.sh"
wine_run=("$root/scripts/wine-run")
settings_key='HKCU\Software\OrvaneSystems\Cassivo\100'
system_tmp=$(mktemp -d)
system_pids=()
com_port=${COM_PORT:-3}

system_cleanup() {
    exec 8>&- 9>&- 2>/dev/null
    for pid in "${system_pids[@]}"; do kill "$pid" 2>/dev/null; done
    mdb_sim_stop_all
    for pid in "${system_pids[@]}"; do wait "$pid" 2>/dev/null; done
    if [[ -n "${KEEP_TEMP:-}" ]]; then echo "kept $system_tmp"; else rm -rf "$system_tmp"; fi
}

# One display for every Wine process of the scenario, so they see each other's windows, and the
# Wine prefix ready before anything links into it.
system_prepare() {
    use_display
    local started=$?
    [[ -n $xvfb_pid ]] && system_pids+=("$xvfb_pid")
    ((started == 0)) || { echo "Xvfb did not start"; exit 1; }
    prepare_wine_prefix || exit 1
}

# wait_for FILE EXTENDED-REGEX [SECONDS]: true once a line of FILE matches.
wait_for() {
    local file=$1 pattern=$2 seconds=${3:-30}
    wait_until "$seconds" grep -Eqs -- "$pattern" "$file" && return 0
    echo "  (no line matching '$pattern' in $(basename "$file") after ${seconds}s)"
    return 1
}

count_lines() { grep -Ec -- "$2" "$1" 2>/dev/null || true; }

# has_lines FILE EXTENDED-REGEX N: true when at least N lines of FILE match.
has_lines() { (($(count_lines "$1" "$2") >= $3)); }

# wait_count FILE EXTENDED-REGEX N [SECONDS]: true once N lines of FILE match.
wait_count() {
    local file=$1 pattern=$2 count=$3 seconds=${4:-30}
    wait_until "$seconds" has_lines "$file" "$pattern" "$count" && return 0
    echo "  (fewer than $count lines matching '$pattern' in $(basename "$file") after ${seconds}s)"
    return 1
}

# The registry of the scenario: the settings key replaced by the given values.
# reg_settings NAME=dword:N | NAME=sz:TEXT | NAME=hex...:BYTES ...  (TEXT may hold quotes and
# backslashes; hex, hex(N) values are written as they stand, for values of any type and size)
reg_settings() {
    "${wine_run[@]}" reg delete "$settings_key" /f >/dev/null 2>&1
    local file="$system_tmp/settings.reg"
    {
        printf 'REGEDIT4\r\n\r\n[%s]\r\n' "HKEY_CURRENT_USER${settings_key#HKCU}"
        for item in "$@"; do
            local name=${item%%=*} value=${item#*=}
            case "$value" in
            dword:*) printf '"%s"=dword:%08x\r\n' "$name" "${value#dword:}" ;;
            sz:*)
                local text=${value#sz:}
                text=${text//\\/\\\\}
                text=${text//\"/\\\"}
                printf '"%s"="%s"\r\n' "$name" "$text"
                ;;
            hex*) printf '"%s"=%s\r\n' "$name" "$value" ;;
            esac
        done
    } >"$file"
    "${wine_run[@]}" regedit /S "$(winepath_of "$file")" >/dev/null 2>&1
}

# A Unix path as Wine's Z: drive sees it.
winepath_of() { echo "Z:${1//\//\\}"; }

# key_value KEY NAME: the value's data as reg.exe prints it, empty when missing. A reg.exe that
# gives no answer at all (started while the prefix's wineserver of the program before it was still
# ending) is asked again, twice at most.
key_value() {
    local answer attempt
    for attempt in 1 2 3; do
        answer=$("${wine_run[@]}" reg query "$1" /v "$2" 2>&1 | tr -d '\r')
        awk -v name="$2" '$1 == name { found = 1 } /Unable to find/ { found = 1 } END { exit !found }' \
            <<<"$answer" && break
        sleep 1
    done
    awk -v name="$2" '$1 == name { $1 = ""; $2 = ""; sub(/^  /, ""); print }' <<<"$answer"
}

# reg_value NAME: the settings value's data, empty when missing.
reg_value() { key_value "$settings_key" "$1"; }

# action JSON in the form the registry holds it, made by jq: names, patterns and commands may hold
# quotes and backslashes.
# action NAME STATE PATTERN [key=value ...] with keys isRegEx trigger enable cancel amount product command
action() {
    local name=$1 state=$2 pattern=$3
    shift 3
    local isRegEx=false trigger=false enable=true cancel=false amount=0 product=1 command=""
    for kv in "$@"; do
        case "$kv" in
        isRegEx=*) isRegEx=${kv#*=} ;; trigger=*) trigger=${kv#*=} ;; enable=*) enable=${kv#*=} ;;
        cancel=*) cancel=${kv#*=} ;; amount=*) amount=${kv#*=} ;; product=*) product=${kv#*=} ;;
        command=*) command=${kv#*=} ;;
        esac
    done
    jq -cn --arg name "$name" --arg state "$state" --arg pattern "$pattern" --argjson isRegEx "$isRegEx" \
        --argjson trigger "$trigger" --argjson enable "$enable" --argjson cancel "$cancel" \
        --argjson amount "$amount" --argjson product "$product" --arg command "$command" \
        '{name: $name, state: $state, pattern: $pattern, isRegEx: $isRegEx, triggerWhenTransactionFails: $trigger,
          enable: $enable, cancel: $cancel, amount: $amount, product: $product, command: $command}'
}

# booth_setup [--prefix NAME] [--failed] [--enable-always] PAY-STATE: the booth set-up of the
# scenarios: "Enable" enables the reader (INIT) while the photo booth shows "Ready" (any status with
# --enable-always), "Pay" asks for 1.50 for product 3 from PAY-STATE (IDLE: selection first,
# CREDIT: authorization first), with --failed "Failed" tells the photo booth "Payment cancelled" when
# the payment fails, and "Paid" tells it "Payment accepted". Leaves the actions' JSON in the array
# actions, and in action_settings as the registry values NAME_action01, ... (Fotivo by default)
# for reg_settings.
booth_setup() {
    local prefix=Fotivo failed="" enable=(Ready) n
    while [[ $1 == --* ]]; do
        case $1 in
        --prefix) prefix=$2; shift ;;
        --failed) failed=1 ;;
        --enable-always) enable=('.*' isRegEx=true) ;;
        esac
        shift
    done
    actions=("$(action Enable INIT "${enable[@]}")" "$(action Pay "$1" Ready amount=150 product=3)")
    [[ -n $failed ]] && actions+=("$(action Failed IDLE Ready trigger=true command='Payment cancelled')")
    actions+=("$(action Paid RESULT Ready command='Payment accepted')")
    action_settings=()
    for n in "${!actions[@]}"; do
        action_settings+=("$(printf '%s_action%02d=sz:%s' "$prefix" $((n + 1)) "${actions[n]}")")
    done
}

# start_mdb_sim ARGS...: the adapter on COM$com_port (its pid in mdb_sim_pid); commands go to it
# with `echo X >&8`.
start_mdb_sim() {
    mdb_sim_start --commands "$system_tmp/mdb.in" "$(wine_com_port "$com_port")" \
        --transcript "$system_tmp/wire.txt" "$@" >"$system_tmp/mdb.out" 2>&1 ||
        { echo "mdb-sim did not start"; exit 1; }
}

# start_booth_sim ARGS...: the photo booth application; commands go to it with `echo X >&9`.
start_booth_sim() {
    rm -f "$system_tmp/booth.in"
    mkfifo "$system_tmp/booth.in"
    "${wine_run[@]}" "$BOOTH_SIM" --log "$(winepath_of "$system_tmp/booth.txt")" "$@" \
        <"$system_tmp/booth.in" >/dev/null 2>&1 &
    booth_pid=$!
    system_pids+=($booth_pid)
    exec 9>"$system_tmp/booth.in"
    wait_for "$system_tmp/booth.txt" '^[0-9:.]+ ready' 60 || { echo "booth-sim did not start"; exit 1; }
}

stop_booth_sim() {
    echo quit >&9
    exec 9>&-
    wait "$booth_pid" 2>/dev/null
}

diagnostic_log() { echo "$(wine_documents)/VUR2URA.log"; }

# window_message ACTION CAPTION ...: a click, a text typed, a window read or closed in cassivo.exe,
# by the tool the caller names in WINDOW_MESSAGE.
window_message() { "${wine_run[@]}" "$WINDOW_MESSAGE" "$@"; }
# window_shows CAPTION TEXT: the window captioned CAPTION shows TEXT as one of its static texts.
window_shows() { window_message read "$1" | tr -d '\r' | grep -qxF "$2"; }
# window_says CAPTION EXTENDED-REGEX: a line of its static texts matches.
window_says() { window_message read "$1" | tr -d '\r' | grep -Eq -- "$2"; }

start_cassivo() {
    rm -f "$(diagnostic_log)"
    "${wine_run[@]}" "$CASSIVO" >"$system_tmp/cassivo.out" 2>&1 &
    cassivo_pid=$!
    system_pids+=($cassivo_pid)
}

# Ends cassivo.exe the way an operator does (its window is closed) and waits for it.
stop_cassivo() {
    "${wine_run[@]}" taskkill /IM cassivo.exe >"$system_tmp/taskkill.out" 2>&1
    if ! wait_until 30 process_ended "$cassivo_pid"; then
        echo "  (cassivo.exe did not end when its window was closed; taskkill said: $(tr -d '\r' <"$system_tmp/taskkill.out"))"
        show_booth_system_state
        kill "$cassivo_pid"
        return 1
    fi
    wait "$cassivo_pid"
}

# What the processes of the booth system are doing, thread by thread (state and the kernel function
# it waits in; where cassivo.exe and booth-sim.exe wait, as Wine's debugger sees it), and whether
# the display answers: printed when a Wine process does not react, to tell a hung program from a
# stopped one or from a display that no longer answers.
show_booth_system_state() {
    local proc task
    if timeout 5 xdpyinfo >/dev/null 2>&1; then echo "  display $DISPLAY answers"; else echo "  display $DISPLAY does not answer"; fi
    for proc in /proc/[0-9]*; do
        [[ $(cat "$proc/comm" 2>/dev/null) =~ ^(cassivo|booth-sim|wineserver|explorer|Xvfb|mdb-sim) ]] || continue
        tr '\0' '\n' 2>/dev/null <"$proc/environ" | grep -qxF "WINEPREFIX=$WINEPREFIX" || continue
        echo "  ${proc#/proc/} $(cat "$proc/comm" 2>/dev/null):"
        for task in "$proc"/task/*; do
            echo "    ${task##*/} $(sed "s/.*) \([A-Za-z]\).*/\1/" "$task/stat" 2>/dev/null) $(cat "$task/wchan" 2>/dev/null)"
        done
    done
    timeout 30 "${wine_run[@]}" winedbg --command "bt all" 2>/dev/null | tr -d '\r' | awk '
        /^Backtracing for thread/ { show = /cassivo\.exe|booth-sim\.exe/; frames = 0; if (show) print "  " $0; next }
        show && /^(=>| +)[0-9]+ 0x/ && frames++ < 10 { print "    " substr($0, 1, 200) }'
}

# The Linux pid of a Wine process of this prefix whose name begins with $1 (cassivo.exe,
# wineserver).
prefix_pid() {
    local proc
    for proc in /proc/[0-9]*; do
        [[ $(cat "$proc/comm" 2>/dev/null) == "$1"* ]] || continue
        tr '\0' '\n' 2>/dev/null <"$proc/environ" | grep -qxF "WINEPREFIX=$WINEPREFIX" && { echo "${proc#/proc/}"; return 0; }
    done
    return 1
}
