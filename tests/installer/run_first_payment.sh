#!/usr/bin/env bash
# A new operator's first payment, under Wine, through the real dialogs: the setup program in a Wine
# prefix that starts empty, then the installed cassivo.exe with no settings at all, the adapter
# (mdb-sim) on COM7 among ports Windows lists that nothing answers on, and the photo booth
# (booth-sim) ready. The operator clicks Settings..., Find the adapter and Standard actions...,
# types 5.00 and clicks OK twice: no other field is typed, and the first card payment goes through.
# The dialogs are kept as screenshots in SCREENSHOT-FOLDER, for the help's Getting started.
#
#   run_first_payment.sh SETUP.exe BOOTH-SIM.exe MDB-SIM WINEPREFIX WINDOW-MESSAGE.exe SCREENSHOT-FOLDER
set -u
SETUP=$1
BOOTH_SIM=$2
MDB_SIM=$3
export WINEPREFIX=$(realpath -m "$4")
WINDOW_MESSAGE=$5
SCREENSHOTS=$6
# Shortcuts must not reach the desktop menus of the machine that runs the test.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export COM_PORT=7
rm -rf "$WINEPREFIX" "$WINEPREFIX.lock"
source "$(dirname "$0")/../../scripts/lib/scenario.sh"
system_prepare

CASSIVO="$WINEPREFIX/drive_c/Program Files/Cassivo/cassivo.exe"
serialcomm='HKLM\HARDWARE\DEVICEMAP\SERIALCOMM'
# wait_says CAPTION EXTENDED-REGEX SECONDS
wait_says() {
    wait_until "$3" window_says "$1" "$2" && return 0
    echo "  (the window '$1' shows:"; window_message read "$1" | tr -d '\r' | sed 's/^/    /'; echo "  )"
    return 1
}
# shoot CAPTION FILE: the window as it is on the display.
shoot() {
    local info x y w h
    sleep 0.5 # the X server shows what the window last drew
    info=$(xwininfo -name "$1" 2>/dev/null) || { echo "  (no window '$1' to take)"; return 0; }
    x=$(awk '/Absolute upper-left X/ { print $4 }' <<<"$info")
    y=$(awk '/Absolute upper-left Y/ { print $4 }' <<<"$info")
    w=$(awk '/Width:/ { print $2 }' <<<"$info")
    h=$(awk '/Height:/ { print $2 }' <<<"$info")
    import -window root -crop "${w}x${h}+${x}+${y}" +repage "$SCREENSHOTS/$2" && echo "  screenshot: $SCREENSHOTS/$2"
}
# The operator's steps, counted as they are taken.
steps=0
step() {
    steps=$((steps + 1))
    check "step $steps: $1" "${@:2}"
}

check "silent install exits 0" "${wine_run[@]}" "$SETUP" /S
check "no settings before the first start" test -z "$(reg_value minComPort)"
# Windows lists the ports present as their drivers register them; Wine lists none, so the test
# registers them as a driver would: COM7, the adapter's, and COM3 and COM9, where nothing answers.
for port in 3 7 9; do
    "${wine_run[@]}" reg add "$serialcomm" /v "\\Device\\Serial$port" /t REG_SZ /d "COM$port" /f >/dev/null
done
start_mdb_sim --result-delay 1500
start_booth_sim --mode 0 --status Ready "${booth_reactions[@]}"
start_cassivo

main="Cassivo - *"
check "the first start says what to do" \
    wait_says "$main" '^No actions for Fotivo yet: Settings\.\.\., Standard actions\.\.\.$' 60
step "Settings... is clicked" window_message click "$main" 1004
step "Find the adapter is clicked" window_message click Settings 1082
check "the adapter is found on COM7, with its versions" wait_says Settings 'COM7.*3\.0\.4\.2|3\.0\.4\.2.*COM7' 60
shoot Settings first_start_found_adapter.png
step "Standard actions... is clicked" window_message click Settings 1084
step "5.00 is typed as the price of a session" window_message settext "Standard actions - Fotivo" 1114 5.00
shoot "Standard actions - Fotivo" first_start_standard_actions.png
step "OK is clicked" window_message click "Standard actions - Fotivo" 1
sleep 1
shoot Settings first_start_settings.png
step "OK is clicked in the settings" window_message click Settings 1

check "the vend request for 5.00, product 1, on the wire" wait_for "$wire" '< D,REQ,5\.00,1$' 90
check "the approval reaches the photo booth as Payment accepted" wait_for "$booth" "$accepted" 30
check "the sale is completed on the wire" wait_for "$wire" '< D,END$' 15
check "Payment accepted sent once" test "$(count_lines "$booth" "$accepted")" -eq 1
shoot "$(xwininfo -root -tree 2>/dev/null | grep -o '"Cassivo - [^"]*"' | head -n 1 | tr -d '"')" first_payment.png
echo "operator steps: $steps"
check "six steps" test "$steps" -eq 6

check "cassivo.exe ends when its window is closed" stop_cassivo
check "the port range is the adapter's" test "$(reg_value minComPort) $(reg_value maxComPort)" = "0x7 0x8"
check "auto connect is on" test "$(reg_value autoConnect)" = 0x1
check "selection first" test "$(reg_value alwaysIdle)" = 0x1
for n in 1 2 3 4; do
    check "standard action $n kept" grep -q '"name":"' <<<"$(reg_value "Fotivo_action0$n")"
done
check "the price kept in the smallest unit" grep -q '"amount":500' <<<"$(reg_value Fotivo_action02)"
e2e_finish
