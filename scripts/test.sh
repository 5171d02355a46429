#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer and UBSan, and runs every test;
# on Debian 12, where the Windows build is made, also the Windows build and its tests under wine;
# then checks the C++ sources' layout (scripts/check-format.sh). Arguments, if any, go to ctest and
# select among the Linux build's tests alone (no Windows build, no layout check).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
preset=asan
if [ "${CI:-}" = "true" ]; then
  preset=ci   # same build, warnings as errors
fi
cmake --preset "$preset"
cmake --build --preset "$preset"
ctest --preset "$preset" "$@"
if [ $# -eq 0 ] && [ "$(. /etc/os-release && echo "${VERSION_CODENAME:-}")" = bookworm ]; then
  scripts/build-windows.sh
fi
if [ $# -eq 0 ]; then
  scripts/check-format.sh
fi
