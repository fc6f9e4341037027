# The checks of a test script: `check DESCRIPTION COMMAND...` runs the command and prints
# "ok: DESCRIPTION" or "FAILED: DESCRIPTION"; failures counts the failed ones.
failures=0
check() {
    local what=$1
    shift
    if "$@"; then
        echo "ok: $what"
    else
        echo "FAILED: $what"
        failures=$((failures + 1))
    fi
}
