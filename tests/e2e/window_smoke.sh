#!/usr/bin/env bash
# Smoke test of the real program on a virtual X server: start it with a fresh temporary
# directory and no network, wait for its window, check the title, the outer size and the
# centred place, close it with Esc, and check the exit code and the two bank files.
#
#   window_smoke.sh PROGRAM [--window-manager | --display-lost | --window-killed |
#                            --no-display | --no-server]
#
# With --window-manager the window is checked inside the frame a window manager (openbox)
# draws. With --display-lost the X server is killed while the window is up, and with
# --window-killed the server drops the program's connection (what xkill does); either way the
# program must end by itself without a crash, with a non-zero exit code, and leave the bank
# files as they were. With --no-display (DISPLAY unset) and --no-server (DISPLAY naming a display
# where no server listens) no window can be made at all: the program must end with exit code
# 255 and a message on standard error, without a crash, and leave the bank files alone. Exit
# code 77 means skipped: a needed tool is missing.
set -uo pipefail

program=$1
mode=${2:-}
case "$mode" in
  "" | --window-manager | --display-lost | --window-killed | --no-display | --no-server) ;;
  *) echo "usage: $0 PROGRAM [--window-manager | --display-lost | --window-killed |" \
          "--no-display | --no-server]"
     exit 2 ;;
esac
with_wm=
[ "$mode" = --window-manager ] && with_wm=$mode
readonly skip=77
readonly screen_width=1366 screen_height=768   # odd halves: the place is truncated
readonly poll=0.1 polls=300                     # at most 30 s for any one wait

need=(Xvfb xdotool xwininfo)
[ "$mode" = --no-display ] || [ "$mode" = --no-server ] && need=()
[ "$with_wm" = --window-manager ] && need+=(openbox xprop)
for tool in "${need[@]}"; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIP: $tool is not installed"
    exit $skip
  fi
done

# The program reads the network clock at start; a test must not reach a public host. A
# private network namespace has no route anywhere, so the fetch fails at once.
source "$(dirname "$0")/offline.sh"
OfflineCommand || {
  echo "SKIP: cannot start the program without network access (unshare -n is not permitted)"
  exit $skip
}

# Under AddressSanitizer, pass over a false report inside the X keyboard library.
if [ -n "${ASAN_OPTIONS:-}" ]; then
  export ASAN_OPTIONS="$ASAN_OPTIONS:suppressions=$(cd "$(dirname "$0")" && pwd)/asan.supp"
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

# Waits until the command succeeds, polling; fails with the message when it never does.
wait_for() {
  local message=$1
  shift
  for _ in $(seq $polls); do
    "$@" && return 0
    sleep $poll
  done
  fail "$message"
}

# No display to open: the program reports the window it cannot make and ends with -1 (255),
# before it writes or reads a bank file.
if [ "$mode" = --no-display ] || [ "$mode" = --no-server ]; then
  mkdir -m 700 "$work/tmp" "$work/runtime"
  for bank in sjqy.txt kjxs.txt; do printf 'earlier %s\r\n' "$bank" >"$work/tmp/$bank"; done
  cp -p "$work/tmp/sjqy.txt" "$work/tmp/kjxs.txt" "$work/runtime/"
  if [ "$mode" = --no-display ]; then
    display=()
    what="no DISPLAY"
  else
    # A display number with neither a socket nor a lock file: no server listens there.
    number=99
    while [ -e "/tmp/.X11-unix/X$number" ] || [ -e "/tmp/.X$number-lock" ]; do
      number=$((number + 1))
    done
    display=("DISPLAY=:$number")
    what="DISPLAY=:$number, where no server listens"
  fi
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "${display[@]}" TMPDIR="$work/tmp" \
    XDG_RUNTIME_DIR="$work/runtime" "${isolate[@]}" "$program" >"$work/stdout.log" 2>"$work/program.log"
  status=$?
  [ $status -eq 255 ] || fail "exit code $status with $what, expected 255"
  grep -q 'quivella: ' "$work/program.log" || fail "no message on standard error with $what"
  ! grep -Eq 'Sanitizer|runtime error:|Aborted|core dumped' "$work/program.log" ||
    fail "a crash or a sanitizer report with $what"
  for bank in sjqy.txt kjxs.txt; do
    cmp -s "$work/runtime/$bank" "$work/tmp/$bank" || fail "the bank file $bank changed with $what"
  done
  echo "PASS: $what, exit code 255, message on standard error, bank files untouched"
  exit 0
fi

# A virtual X server on a free display, which it reports on descriptor 3.
Xvfb -displayfd 3 -screen 0 ${screen_width}x${screen_height}x24 -nolisten tcp \
  3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
pids+=($xvfb_pid)
wait_for "the X server did not start" test -s "$work/display"
export DISPLAY=":$(head -n1 "$work/display")"

if [ "$with_wm" = --window-manager ]; then
  openbox >"$work/openbox.log" 2>&1 &
  pids+=($!)
  wait_for "the window manager did not start" \
    sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"'
fi

mkdir -m 700 "$work/tmp" "$work/runtime"
TMPDIR="$work/tmp" XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=xcb \
  "${isolate[@]}" "$program" >"$work/program.log" 2>&1 &
program_pid=$!

find_window() { window=$(xdotool search --name '^Quivella3\.0 $' 2>/dev/null | head -n1); [ -n "$window" ]; }
viewable() { xwininfo -id "$window" 2>/dev/null | grep -q 'Map State: IsViewable'; }
wait_for "no window titled \"Quivella3.0 \" appeared" find_window
wait_for "the window was never shown" viewable

# The outer window: the frame the window manager made around it, or the window itself.
outer=$window
if [ "$with_wm" = --window-manager ]; then
  root=$(xwininfo -root | awk '/Window id/ {print $4}')
  framed() {
    local parent
    parent=$(xwininfo -children -id "$window" | awk '/Parent window id/ {print $4}')
    [ -n "$parent" ] && [ "$parent" != "$root" ] && outer=$parent
  }
  wait_for "the window manager never framed the window" framed
fi

geometry() { xwininfo -id "$outer" | awk -F: "/$1/ {gsub(/ /, \"\", \$2); print \$2}"; }
expected="599x387+$(( (screen_width - 599) / 2 ))+$(( (screen_height - 387) / 2 ))"
matches_expected() {
  actual="$(geometry Width)x$(geometry Height)+$(geometry 'Absolute upper-left X')+$(geometry 'Absolute upper-left Y')"
  [ "$actual" = "$expected" ]
}
# A window manager may settle the frame in a few steps.
for _ in $(seq $polls); do matches_expected && break; sleep $poll; done
[ "$actual" = "$expected" ] || fail "outer geometry $actual, expected $expected"

# Losing the display: the program ends by itself, without a crash or a sanitizer report, with a
# non-zero exit code, and does not touch the bank files on the way out.
if [ "$mode" = --display-lost ] || [ "$mode" = --window-killed ]; then
  mkdir "$work/banks-before"
  for bank in sjqy.txt kjxs.txt; do
    [ -s "$work/tmp/$bank" ] || fail "the bank file $bank was not written to TMPDIR"
    cp -p "$work/tmp/$bank" "$work/banks-before/$bank"
  done
  if [ "$mode" = --display-lost ]; then
    # SIGTERM, not SIGKILL: a server killed outright leaves its lock file and socket behind,
    # and two servers starting at once (tests run in parallel) can then both take over that
    # display. The connection breaks for the program either way.
    kill -TERM "$xvfb_pid"
    wait "$xvfb_pid" 2>/dev/null
    what="X server killed"
  else
    xdotool windowkill "$window" || fail "xdotool could not kill the window's client"
    what="window's connection killed"
  fi
  wait_for "the program did not end after the $what" sh -c "! kill -0 $program_pid 2>/dev/null"
  wait "$program_pid"
  status=$?
  [ $status -ne 0 ] || fail "exit code 0 after the $what, expected a failure code"
  [ $status -lt 128 ] || fail "exit code $status after the $what: ended by a signal"
  ! grep -Eq 'Sanitizer|runtime error:' "$work/program.log" ||
    fail "a sanitizer report after the $what"
  for bank in sjqy.txt kjxs.txt; do
    cmp -s "$work/banks-before/$bank" "$work/tmp/$bank" ||
      fail "the bank file $bank changed after the $what"
  done
  echo "PASS: $what, exit code $status, no crash, bank files unchanged"
  exit 0
fi

# Esc closes the window; its key-up may find the window gone already.
xdotool key --window "$window" Escape 2>/dev/null
wait_for "the program did not end after Esc" sh -c "! kill -0 $program_pid 2>/dev/null"
wait "$program_pid"
status=$?
[ $status -eq 0 ] || fail "exit code $status, expected 0"

for bank in sjqy.txt kjxs.txt; do
  [ -s "$work/tmp/$bank" ] || fail "the bank file $bank was not written to TMPDIR"
done
echo "PASS: window $expected, closed with Esc, exit code 0, bank files written"
