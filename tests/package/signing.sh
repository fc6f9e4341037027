#!/usr/bin/env bash
# Signs with a throw-away self-signed certificate the way a build with CASSIVO_SIGN does: copies of
# cassivo.exe and cassivo-reader.exe with sign-exe, the uninstaller and the setup program by
# makensis. Every signature is verified against that certificate; the uninstaller's once the setup
# program has written it, in a Wine prefix of its own.
#
#   signing.sh CASSIVO.exe CASSIVO-READER.exe MAKENSIS BUILD.nsh CASSIVO.nsi SIGN-EXE WINEPREFIX
set -u
CASSIVO=$1
READER=$2
MAKENSIS=$3
BUILD_NSH=$4
NSI=$5
SIGN=$6
export WINEPREFIX=$(realpath -m "$7")
rm -rf "$WINEPREFIX" "$WINEPREFIX.lock"
source "$(dirname "$0")/../../scripts/lib/wine.sh"
tmp=$(mktemp -d)
cleanup() {
    "$wineserver_program" -k 2>/dev/null
    stop_xvfb
    rm -rf "$tmp"
}
trap cleanup EXIT
source "$(dirname "$0")/../../scripts/lib/check.sh"
signed_by_test_certificate() {
    osslsigncode verify -CAfile "$tmp/cert.pem" -in "$1" >"$tmp/verify.txt" 2>&1 ||
        { cat "$tmp/verify.txt"; return 1; }
}

openssl rand -hex 16 >"$tmp/password"
openssl req -x509 -newkey rsa:2048 -nodes -keyout "$tmp/key.pem" -out "$tmp/cert.pem" -days 2 \
    -subj "/CN=Cassivo test signing" 2>/dev/null &&
    openssl pkcs12 -export -inkey "$tmp/key.pem" -in "$tmp/cert.pem" -out "$tmp/cert.pfx" \
        -passout "file:$tmp/password" || { echo "FAILED: no test certificate"; exit 1; }
export CASSIVO_SIGN_PFX=$tmp/cert.pfx CASSIVO_SIGN_PASSWORD_FILE=$tmp/password
unset CASSIVO_SIGN_TIMESTAMP_URL

echo "--- the executables and the setup program"
check "the built cassivo.exe is not signed" bash -c "! osslsigncode verify -CAfile '$tmp/cert.pem' -in '$CASSIVO' >/dev/null 2>&1"
check "cassivo.exe signed" "$SIGN" "$CASSIVO" "$tmp/cassivo.exe"
check "cassivo-reader.exe signed" "$SIGN" "$READER" "$tmp/cassivo-reader.exe"
check "a wrong password signs nothing" bash -c "! CASSIVO_SIGN_PASSWORD_FILE=/dev/null '$SIGN' '$READER' '$tmp/wrong.exe' 2>/dev/null && test ! -e '$tmp/wrong.exe'"
check "signed setup made" "$MAKENSIS" -V1 -WX -DBUILD_NSH="$BUILD_NSH" -DDIST="$tmp" -DVERSION=9.9.9 \
    -DCASSIVO_EXE="$tmp/cassivo.exe" -DREADER_EXE="$tmp/cassivo-reader.exe" -DSIGN="$SIGN" "$NSI"
for file in cassivo.exe cassivo-reader.exe cassivo-9.9.9-setup.exe; do
    check "$file: signature verified" signed_by_test_certificate "$tmp/$file"
done

echo "--- what the signed setup program installs"
install_dir="$WINEPREFIX/drive_c/Program Files/Cassivo"
if prepare_wine_prefix && use_display; then
    wine_environment
    check "silent install exits 0" "$wine_program" "$tmp/cassivo-9.9.9-setup.exe" /S /NOAUTOSTART
    "$wineserver_program" -w
    for file in cassivo.exe cassivo-reader.exe uninstall.exe; do
        check "installed $file: signature verified" signed_by_test_certificate "$install_dir/$file"
    done
else
    check "Wine prefix" false
fi
((failures == 0))
