#!/usr/bin/env bash
# What a screen reader finds in the real program: the program runs on a virtual X server, without
# network access, inside a private D-Bus session whose accessibility bus the driver turns on as a
# screen reader does; accessibility_driver.py then reads the window's tree, types queries and
# presses keys, and presses the hyperlink through its action. The desktop's program for http is a
# script in scratch XDG directories that records its arguments, so no browser is started.
#
#   accessibility_test.sh PROGRAM [--announce]
#
# --announce: the toolkit announces (Qt 6.8 or later), so the count must be announced too.
# Exit code 77 means skipped: a needed tool is missing.
set -uo pipefail

program=$1
announce=${2:-}
readonly skip=77
readonly here=$(cd "$(dirname "$0")" && pwd)
readonly poll=0.1 polls=300

for tool in Xvfb xdotool dbus-run-session; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIP: $tool is not installed"
    exit $skip
  fi
done
# The accessibility bus is started on demand through the session bus's service files.
if ! compgen -G "/usr/share/dbus-1/services/org.a11y.Bus.service" >/dev/null; then
  echo "SKIP: the accessibility bus (at-spi2-core) is not installed"
  exit $skip
fi
# Debian's own Python carries the GObject bindings; another python3 first on PATH may not.
python=/usr/bin/python3
[ -x "$python" ] || python=$(command -v python3) || { echo "SKIP: no python3"; exit $skip; }

source "$here/offline.sh"
OfflineCommand || {
  echo "SKIP: cannot start the program without network access (unshare -n is not permitted)"
  exit $skip
}

if [ -n "${ASAN_OPTIONS:-}" ]; then
  export ASAN_OPTIONS="$ASAN_OPTIONS:suppressions=$here/asan.supp"
fi

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  for log in "$work"/*.log; do [ -s "$log" ] && { echo "--- $log"; cat "$log"; }; done
  exit 1
}

Xvfb -displayfd 3 -screen 0 1366x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq $polls); do [ -s "$work/display" ] && break; sleep $poll; done
[ -s "$work/display" ] || fail "the X server did not start"
export DISPLAY=":$(head -n1 "$work/display")"

# The desktop's program for http: a script that records its arguments, one a line.
mkdir -p -m 700 "$work/tmp" "$work/runtime" "$work/xdg/data/applications" "$work/xdg/config" \
  "$work/bin"
record="$work/opened"
cat >"$work/bin/browser" <<EOF
#!/bin/sh
printf '%s\n' browser "\$@" > "$record.part"
mv "$record.part" "$record"
EOF
chmod 700 "$work/bin/browser"
printf '[Desktop Entry]\nType=Application\nName=Browser\nExec=%s %%u\nMimeType=x-scheme-handler/http;\n' \
  "$work/bin/browser" >"$work/xdg/data/applications/browser.desktop"
printf '[Default Applications]\nx-scheme-handler/http=browser.desktop;\n' \
  >"$work/xdg/config/mimeapps.list"

# The session bus and the accessibility bus it starts listen on sockets in the file system, which
# the program reaches from its network namespace of its own.
TMPDIR="$work/tmp" XDG_RUNTIME_DIR="$work/runtime" \
  dbus-run-session -- env QT_QPA_PLATFORM=xcb \
  "$python" "$here/accessibility_driver.py" "$record" $announce -- \
  env XDG_DATA_HOME="$work/xdg/data" XDG_CONFIG_HOME="$work/xdg/config" \
  XDG_DATA_DIRS="$work/xdg/none" XDG_CONFIG_DIRS="$work/xdg/none" \
  "${isolate[@]}" "$program" >"$work/driver.log" 2>&1
status=$?
grep -E '^(PASS|FAIL|SKIP)' "$work/driver.log"
[ $status -eq $skip ] && exit $skip
[ $status -eq 0 ] || fail "the driver failed with exit code $status"
! grep -Eq 'Sanitizer|runtime error:' "$work/driver.log" || fail "a sanitizer report"
exit 0
