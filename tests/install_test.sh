#!/usr/bin/env bash
# Installs the build into a fresh prefix with cmake --install and checks what it installed.
#   install_test.sh BUILD_DIR OPENS_WINDOW
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null
"$(dirname "$0")/check_installed.sh" "$prefix" "$2"
echo "installed tree ok"
