#!/usr/bin/env bash
# The setup program under Wine, in a Wine prefix of its own that starts empty: a silent install,
# a payment through the installed cassivo.exe against mdb-sim and booth-sim, a silent upgrade over
# the running program, a setup stopped by a Cassivo that does not close, a refused folder, a silent
# upgrade without the start with Windows, and silent uninstalls that keep and remove the settings.
#
# The setup program's pages are kept as screenshots in SCREENSHOT-FOLDER.
#
#   run_installer.sh SETUP.exe BOOTH-SIM.exe MDB-SIM WINEPREFIX MAKENSIS BUILD.nsh CASSIVO.nsi VERSION
#                    INSTALLER-PAGES.exe SCREENSHOT-FOLDER UNCLOSABLE-WINDOW.exe
set -u
SETUP=$1
BOOTH_SIM=$2
MDB_SIM=$3
export WINEPREFIX=$(realpath -m "$4")
MAKENSIS=$5
BUILD_NSH=$6
NSI=$7
VERSION=$8
INSTALLER_PAGES=$9
SCREENSHOTS=${10}
UNCLOSABLE_WINDOW=${11}
# Shortcuts must not reach the desktop menus of the machine that runs the test.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
rm -rf "$WINEPREFIX" "$WINEPREFIX.lock"
source "$(dirname "$0")/../../scripts/lib/scenario.sh"
system_prepare

install_dir="$WINEPREFIX/drive_c/Program Files/Cassivo"
menu_dir="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Cassivo"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Cassivo'
run_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Run'
user_run_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
CASSIVO="$install_dir/cassivo.exe"

# window_shown CAPTION: true once a window captioned CAPTION is on the display.
window_shown() { xwininfo -root -tree 2>/dev/null | grep -qF "\"$1\""; }

key_missing() { ! "${wine_run[@]}" reg query "$1" >/dev/null 2>&1; }

# The uninstaller runs from a copy of itself and returns at once: wait for every Wine process of
# the prefix to end.
uninstall() {
    "${wine_run[@]}" "$install_dir/uninstall.exe" "$@" || return 1
    timeout 90 "$wineserver_program" -w
}

installed_checks() { # version [no-autostart]
    for file in cassivo.exe cassivo-reader.exe cassivo.chm uninstall.exe; do
        check "$file installed" test -s "$install_dir/$file"
    done
    for link in Cassivo "Cassivo Help" "Cassivo Reader Test"; do
        check "Start-menu shortcut $link" test -s "$menu_dir/$link.lnk"
    done
    check "the reader test shortcut runs detect in a console" \
        bash -c "strings -el '$menu_dir/Cassivo Reader Test.lnk' | grep -q 'cassivo-reader.exe\" detect'"
    if [[ ${2:-} == no-autostart ]]; then
        check "not started with Windows" test -z "$(key_value "$run_key" Cassivo)"
    else
        check "started with Windows for every user" test "$(key_value "$run_key" Cassivo)" = '"C:\Program Files\Cassivo\cassivo.exe"'
    fi
    check "no start with Windows for the installing user only" test -z "$(key_value "$user_run_key" Cassivo)"
    check "uninstall entry: name" test "$(key_value "$uninstall_key" DisplayName)" = Cassivo
    check "uninstall entry: version $1" test "$(key_value "$uninstall_key" DisplayVersion)" = "$1"
    check "uninstall entry: publisher" test "$(key_value "$uninstall_key" Publisher)" = "Orvane Systems"
    check "uninstall entry: icon" test "$(key_value "$uninstall_key" DisplayIcon)" = 'C:\Program Files\Cassivo\cassivo.exe,0'
    check "uninstall entry: uninstaller" test "$(key_value "$uninstall_key" UninstallString)" = '"C:\Program Files\Cassivo\uninstall.exe"'
    check "uninstall entry: size in KB" bash -c "(( \$(( $(key_value "$uninstall_key" EstimatedSize) )) > 500 ))"
}

removed_checks() {
    check "program folder removed" test ! -e "$install_dir"
    check "Start-menu folder removed" test ! -e "$menu_dir"
    check "start with Windows removed" test -z "$(key_value "$run_key" Cassivo)"
    check "start with Windows of an earlier version removed" test -z "$(key_value "$user_run_key" Cassivo)"
    check "uninstall entry removed" key_missing "$uninstall_key"
}

# A newer build of the same files.
newer=${VERSION%.*}.$((${VERSION##*.} + 1))
check "setup $newer made" "$MAKENSIS" -V1 -WX -DBUILD_NSH="$BUILD_NSH" -DVERSION="$newer" -DDIST="$e2e_tmp" "$NSI"
newer_setup="$e2e_tmp/cassivo-$newer-setup.exe"

echo "--- the setup program's pages, cancelled before anything is installed"
check "screenshots of the pages" "${wine_run[@]}" "$INSTALLER_PAGES" "$(winepath_of "$SETUP")" "$(winepath_of "$SCREENSHOTS")"
check "nothing installed by the cancelled setup" test ! -e "$install_dir"

echo "--- silent install of $VERSION over an earlier version's start with Windows for the installing user"
"${wine_run[@]}" reg add "$user_run_key" /v Cassivo /d '"C:\Program Files\Cassivo\cassivo.exe"' /f >/dev/null
check "silent install exits 0" "${wine_run[@]}" "$SETUP" /S
installed_checks "$VERSION"

echo "--- a payment through the installed program"
start_selection_first_system
check "connected on the simulator's port" wait_for "$(diagnostic_log)" "Connected to VUR2URA interface on COM$com_port" 40
paid_vend_checks
check "the settings hold no startupMinimized before Cassivo saves them" test -z "$(reg_value startupMinimized)"

echo "--- silent upgrade to $newer over the running program"
check "silent upgrade exits 0" "${wine_run[@]}" "$newer_setup" /S
check "the running Cassivo closed" wait_until 10 process_ended "$cassivo_pid"
check "Cassivo saved its settings as it closed" test "$(reg_value startupMinimized)" = 0x0
check "the actions are kept" grep -q '"name":"Paid"' <<<"$(reg_value Fotivo_action03)"
installed_checks "$newer"
stop_booth_sim

echo "--- silent uninstall"
check "silent uninstall exits 0" uninstall /S
removed_checks
check "the settings are kept" grep -q '"name":"Paid"' <<<"$(reg_value Fotivo_action03)"

echo "--- a Cassivo that does not close: the setup stops and changes nothing"
mkdir -p "$e2e_tmp/short-wait"
check "setup with a short wait made" "$MAKENSIS" -V1 -WX -DBUILD_NSH="$BUILD_NSH" -DCLOSE_WAIT_MS=2000 \
    -DDIST="$e2e_tmp/short-wait" "$NSI"
"${wine_run[@]}" "$UNCLOSABLE_WINDOW" 60 &
unclosable_pid=$!
wait_until 30 window_shown Cassivo || echo "  (no window captioned Cassivo on the display after 30s)"
"${wine_run[@]}" "$e2e_tmp/short-wait/cassivo-$VERSION-setup.exe" /S
check "silent install exits 10" test $? -eq 10
check "nothing installed" test ! -e "$install_dir"
kill "$unclosable_pid" 2>/dev/null
wait "$unclosable_pid" 2>/dev/null

echo "--- a folder outside Program Files is refused"
"${wine_run[@]}" "$SETUP" /S '/D=C:\Cassivo'
check "silent install exits 11" test $? -eq 11
check "nothing installed" test ! -e "$WINEPREFIX/drive_c/Cassivo"

echo "--- silent install, silent upgrade without the start with Windows, silent uninstall that removes the settings"
check "silent install exits 0" "${wine_run[@]}" "$SETUP" /S
installed_checks "$VERSION"
check "silent install /NOAUTOSTART exits 0" "${wine_run[@]}" "$newer_setup" /S /NOAUTOSTART
installed_checks "$newer" no-autostart
check "the settings are found again" grep -q '"name":"Paid"' <<<"$(reg_value Fotivo_action03)"
check "silent uninstall /REMOVESETTINGS exits 0" uninstall /S /REMOVESETTINGS
removed_checks
check "the settings are removed" key_missing 'HKCU\Software\OrvaneSystems'
e2e_finish
