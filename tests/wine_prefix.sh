#!/usr/bin/env bash
# The Wine tests' prefix: made before the first of them and removed, with every Wine process,
# after the last (CTest's fixture "wine"). The test preset "windows" names it in WINEPREFIX.
#   wine_prefix.sh make|remove
set -u
if [ -z "${WINEPREFIX:-}" ]; then
    echo "skipped: no WINEPREFIX (ctest --preset windows, or scripts/test-windows)"
    exit 77
fi
case ${1:-} in
    make)
        rm -rf "$WINEPREFIX"
        start=$SECONDS
        wineboot --init >/dev/null 2>&1 || {
            echo "FAIL: wineboot could not make $WINEPREFIX"
            exit 1
        }
        wineserver --wait
        echo "Wine prefix made in $((SECONDS - start)) s"
        ;;
    remove)
        wineserver -k 2>/dev/null || true
        rm -rf "$WINEPREFIX"
        ;;
    *)
        echo "usage: wine_prefix.sh make|remove" >&2
        exit 2
        ;;
esac
