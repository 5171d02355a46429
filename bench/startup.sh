#!/usr/bin/env bash
# Start-up benchmark (not a test): the time from a program's start to its window mapped on the
# X server, for the Windows program under wine and for the Linux program, each against two
# references of its own toolkit: a window with the same seven controls, their texts, the picture
# and the icon, and none of the program's work (bench/startup/controls_win32.cpp,
# controls_qt.cpp), so that the toolkit's font, theme and picture set-up count on both sides; and
# a bare window of the program's size with nothing in it (bare_win32.cpp, bare_qt.cpp).
# Each run starts one program under bench/startup/map_watch.cpp, which prints the milliseconds
# and then ends the program. Runs are interleaved, each program once a round (the order within a
# group rotates), after one warm-up round; it prints every program's median, minimum and
# maximum, and the program's ratio to each reference: of the medians, and the median of the
# round-by-round ratios.
#
#   bench/startup.sh [-n RUNS] [--linux PROGRAM] [--windows PROGRAM.exe]
#
# RUNS defaults to 11. The programs default to out/build/release/quivella (cmake --preset
# release && cmake --build --preset release --target quivella) and out/windows/quivella.exe
# (scripts/build-windows.sh); a group whose program is missing is left out. Everything runs on a
# virtual X server of its own and without network access (unshare -n): the program's time page
# fetch then fails at once, as on a machine that is offline. Installs what it lacks
# (scripts/install-deps.sh linux windows bench).
# The wine prefix and the reference programs are kept in out/bench/startup/.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

runs=11
linux_program=$root/out/build/release/quivella
windows_program=$root/out/windows/quivella.exe
while [ $# -gt 0 ]; do
  case $1 in
    -n) runs=$2; shift 2 ;;
    --linux) linux_program=$(realpath "$2"); shift 2 ;;
    --windows) windows_program=$(realpath "$2"); shift 2 ;;
    *) echo "usage: bench/startup.sh [-n RUNS] [--linux PROGRAM] [--windows PROGRAM.exe]" >&2
       exit 2 ;;
  esac
done
work=$root/out/bench/startup
sources=$root/bench/startup

# --- On a virtual X server of its own ------------------------------------------------------------
if [ -z "${QUIVELLA_STARTUP_XVFB:-}" ]; then
  "$root/scripts/install-deps.sh" linux windows bench
  export QUIVELLA_STARTUP_XVFB=1
  exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$0" -n "$runs" \
    --linux "$linux_program" --windows "$windows_program"
fi

# No network: the programs run in a network namespace of their own.
source "$root/tests/e2e/offline.sh"
OfflineCommand || {
  echo "cannot start the programs without network access (unshare -n is not permitted)" >&2
  exit 1
}

# --- The stopwatch and the reference programs ---------------------------------------------------
mkdir -p "$work"
# Tells whether output is missing or older than any of the files that follow it.
stale() {
  local output=$1 input
  shift
  [ -x "$output" ] || return 0
  for input in "$@"; do
    [ "$input" -nt "$output" ] && return 0
  done
  return 1
}
description=$root/app/window_description.h
pictures=("$root/resources/icon.png")
for size in 16 24 32 48 64 128 256; do
  pictures+=("$root/resources/hicolor/${size}x${size}/apps/io.github.quivella.Quivella.png")
done
if stale "$work/map_watch" "$sources/map_watch.cpp" "$root/bench/x11_program.h"; then
  g++ -O2 -Wall -Wextra -I"$root" -o "$work/map_watch" "$sources/map_watch.cpp" -lX11
fi
read -r -a qt <<<"$(pkg-config --cflags --libs Qt6Widgets)"
if stale "$work/bare_qt" "$sources/bare_qt.cpp"; then
  g++ -O2 -fPIC -Wall -Wextra -o "$work/bare_qt" "$sources/bare_qt.cpp" "${qt[@]}"
fi
if stale "$work/controls_qt" "$sources/controls_qt.cpp" "$description"; then
  g++ -std=c++20 -O2 -fPIC -Wall -Wextra -I"$root" -o "$work/controls_qt" \
    "$sources/controls_qt.cpp" "${qt[@]}"
fi
mingw=(x86_64-w64-mingw32-g++-posix -std=c++20 -O2 -municode -mwindows -static -Wall -Wextra)
if stale "$work/bare_win32.exe" "$sources/bare_win32.cpp"; then
  "${mingw[@]}" -o "$work/bare_win32.exe" "$sources/bare_win32.cpp"
fi
# The same-controls window carries the program's icon, picture and manifest.
if stale "$work/controls_win32.exe" "$sources/controls_win32.cpp" "$sources/controls_win32.rc" \
     "$description" "$root/resources/background.jpg" \
     "$root/resources/windows/quivella.manifest.in" "${pictures[@]}"; then
  python3 "$root/resources/windows/make_ico.py" "$work/quivella.ico" "${pictures[@]}"
  sed -e 's/@QUIVELLA_FILE_VERSION@/1.0.0.0/' -e 's/@PROJECT_VERSION@/1.0/' \
    "$root/resources/windows/quivella.manifest.in" >"$work/quivella.manifest"
  x86_64-w64-mingw32-windres -I "$work" -I "$root/resources" "$sources/controls_win32.rc" \
    -O coff -o "$work/controls_win32.res"
  "${mingw[@]}" -I"$root" -o "$work/controls_win32.exe" "$sources/controls_win32.cpp" \
    "$work/controls_win32.res" -lcomctl32 -lole32 -lwindowscodecs -lgdi32
fi

# --- wine: a prefix of its own and a server kept running, so that no run pays for either ------
wine=/usr/lib/wine/wine64
[ -x "$wine" ] || wine=$(command -v wine)
wineserver=/usr/lib/wine/wineserver64
[ -x "$wineserver" ] || wineserver=$(command -v wineserver)
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export XDG_RUNTIME_DIR=$work/runtime QT_QPA_PLATFORM=xcb
mkdir -p "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
"$wineserver" -p 2>/dev/null || true  # one may run already: then it is kept running
"$wine" wineboot -i >/dev/null 2>&1 || true
trap '"$wineserver" -k 2>/dev/null || true' EXIT

# --- The programs, in groups: the program first, then its references ------------------------
names=() titles=() commands=()
add() { names+=("$1"); titles+=("$2"); commands+=("$3"); }
groups=()
if [ -f "$windows_program" ]; then
  add "quivella.exe (wine)" "Quivella" "$wine $windows_program"
  add "same-controls Win32 (wine)" "Same-controls Win32 window" "$wine $work/controls_win32.exe"
  add "bare Win32 (wine)" "Bare Win32 window" "$wine $work/bare_win32.exe"
  groups+=("0 1 2")
else
  echo "no $windows_program (scripts/build-windows.sh makes it): the Windows group is left out"
fi
if [ -x "$linux_program" ]; then
  first=${#names[@]}
  add "quivella (Linux, Qt)" "Quivella" "$linux_program"
  add "same-controls Qt window" "Same-controls Qt window" "$work/controls_qt $root/resources"
  add "bare Qt window" "Bare Qt window" "$work/bare_qt"
  groups+=("$first $((first + 1)) $((first + 2))")
else
  echo "no $linux_program (cmake --preset release && cmake --build --preset release --target" \
       "quivella): the Linux group is left out"
fi
[ ${#groups[@]} -gt 0 ] || exit 1

results=$(mktemp -d)
trap '"$wineserver" -k 2>/dev/null || true; rm -rf "$results"' EXIT
# Runs program i once; appends its milliseconds to its results file unless it is the warm-up.
run_one() {
  local i=$1 record=$2 ms
  # shellcheck disable=SC2086  # the command is words
  ms=$(cd "$work" && "${isolate[@]}" "$work/map_watch" "${titles[$i]}" 60000 ${commands[$i]} \
         2>>"$results/stderr") || { echo "run of ${names[$i]} failed:"; cat "$results/stderr"; exit 1; }
  [ "$record" = yes ] && echo "$ms" >>"$results/$i"
  return 0
}
echo "start-up to window mapped: $runs runs each after one warm-up, interleaved; no network"
echo "(unshare -n: the time page cannot be reached and its fetch fails at once)"
for round in $(seq 0 "$runs"); do
  record=yes
  [ "$round" -eq 0 ] && record=no
  for group in "${groups[@]}"; do
    read -r -a members <<<"$group"
    # Each program takes each place in the order equally often.
    for k in "${!members[@]}"; do
      run_one "${members[$(((k + round) % ${#members[@]}))]}" "$record"
    done
  done
done

# --- Figures -----------------------------------------------------------------------------------
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
printf '\n| program | median ms | min ms | max ms |\n|---|---|---|---|\n'
for i in "${!names[@]}"; do
  printf '| %s | %s | %s | %s |\n' "${names[$i]}" "$(median <"$results/$i")" \
    "$(sort -g "$results/$i" | head -n 1)" "$(sort -g "$results/$i" | tail -n 1)"
done
printf '\n| program / reference | ratio of medians | median of round ratios |\n|---|---|---|\n'
for group in "${groups[@]}"; do
  read -r -a members <<<"$group"
  a=${members[0]}
  for b in "${members[@]:1}"; do
    of_medians=$(awk -v x="$(median <"$results/$a")" -v y="$(median <"$results/$b")" \
                   'BEGIN { printf "%.2f", x / y }')
    of_rounds=$(paste "$results/$a" "$results/$b" | awk '{ print $1 / $2 }' | median)
    printf '| %s / %s | %s | %.2f |\n' "${names[$a]}" "${names[$b]}" "$of_medians" "$of_rounds"
  done
done
