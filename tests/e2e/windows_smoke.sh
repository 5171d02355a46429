#!/usr/bin/env bash
# Smoke test of the real Windows program under wine: runs the window test program's disabled
# smoke case (which starts quivella.exe, waits for its window, compares the bank files and
# closes it with Esc) without network access, so the program's fetch of the time page reaches
# no public host and fails at once.
#
#   windows_smoke.sh WINE-RUNNER TEST-PROGRAM
#
# Wine's server creates the sockets of its programs, so the server must run outside the private
# network namespace (the other tests' local servers need its loopback) while the program, which
# resolves the host name itself, runs inside it, where no name resolves. Exit code 77: skipped.
set -uo pipefail

runner=$1
program=$2

source "$(dirname "$0")/offline.sh"
OfflineCommand || {
  echo "SKIP: cannot start the program without network access (unshare -n is not permitted)"
  exit 77
}

# Starts the prefix's wine server (and the display) outside the namespace.
"$runner" "$program" --gtest_list_tests >/dev/null || exit 1
exec "${isolate[@]}" "$runner" "$program" --gtest_also_run_disabled_tests \
  --gtest_filter='WindowsSmokeTest.*'
