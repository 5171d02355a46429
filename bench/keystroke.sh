#!/usr/bin/env bash
# Keystroke benchmark (not a test): the time from a key typed into the running program's query
# box to the result list and the count label repainted on the X server, for the Linux program and
# for quivella.exe under wine, over each built-in bank and over a bank a thousand times the size
# of kjxs.txt (bench/bench_banks.h, written by bench/write_bank.cpp). bench/keystroke/key_watch.cpp
# starts the program, types the query pools of bench/query_pools.h with XTest (a phrase pasted
# in one edit), backspace and clearing the box (every row of the bank), and times each keystroke
# to the last repaint the X server's damage extension reports in the list or the label. The
# program runs unchanged: bench/keystroke/bank_shim.cpp, preloaded, makes its reads of the bank
# files it has just written read the benchmark's bank instead. Prints, per pool and bank, the
# median and the 95th percentile in milliseconds.
#
#   bench/keystroke.sh [-n ROUNDS] [--linux PROGRAM] [--windows PROGRAM.exe]
#
# ROUNDS (each query of each pool typed once a round, after one round that is not counted)
# defaults to 4. The programs default to out/build/release/quivella and out/windows/quivella.exe;
# a program that is missing is left out. Everything runs on a virtual X server of its own and
# without network access (unshare -n), so the time page fetch fails at once. Under wine a
# one-character query is pasted too (wine makes no character of a key bound to a CJK one).
# Installs what it lacks (scripts/install-deps.sh linux windows bench); keeps its tools, banks and
# wine prefix in out/bench/keystroke/.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

rounds=4
linux_program=$root/out/build/release/quivella
windows_program=$root/out/windows/quivella.exe
while [ $# -gt 0 ]; do
  case $1 in
    -n) rounds=$2; shift 2 ;;
    --linux) linux_program=$(realpath "$2"); shift 2 ;;
    --windows) windows_program=$(realpath "$2"); shift 2 ;;
    *) echo "usage: bench/keystroke.sh [-n ROUNDS] [--linux PROGRAM] [--windows PROGRAM.exe]" >&2
       exit 2 ;;
  esac
done
work=$root/out/bench/keystroke
sources=$root/bench/keystroke

# --- On a virtual X server of its own ------------------------------------------------------------
if [ -z "${QUIVELLA_KEYSTROKE_XVFB:-}" ]; then
  "$root/scripts/install-deps.sh" linux windows bench
  export QUIVELLA_KEYSTROKE_XVFB=1
  exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$0" -n "$rounds" \
    --linux "$linux_program" --windows "$windows_program"
fi

source "$root/tests/e2e/offline.sh"
OfflineCommand || {
  echo "cannot start the programs without network access (unshare -n is not permitted)" >&2
  exit 1
}

# --- The typist, the bank switch and the banks --------------------------------------------------
mkdir -p "$work"
# Builds output from source with the rest of the command unless it is newer than its sources.
build() {
  local output=$1 source=$2
  shift 2
  if [ ! -e "$output" ] || [ "$source" -nt "$output" ] || [ "$root/bench/query_pools.h" -nt "$output" ] ||
     [ "$root/bench/x11_program.h" -nt "$output" ] ||
     [ "$root/bench/bench_banks.h" -nt "$output" ]; then
    "$@" -o "$output" "$source" "${extra[@]}"
  fi
}
extra=(-lXtst -lXdamage -lXfixes -lX11)
build "$work/key_watch" "$sources/key_watch.cpp" g++ -std=c++20 -O2 -Wall -Wextra -I"$root"
extra=(-ldl)
build "$work/bank_shim.so" "$sources/bank_shim.cpp" g++ -std=c++20 -O2 -Wall -Wextra -shared -fPIC
extra=()
build "$work/write_bank" "$root/bench/write_bank.cpp" g++ -std=c++20 -O2 -Wall -Wextra -I"$root" \
  -DQUIVELLA_RESOURCES_DIR="\"$root/resources\""
[ -f "$work/kjxs_x1000.txt" ] && [ "$work/kjxs_x1000.txt" -nt "$work/write_bank" ] ||
  "$work/write_bank" 1000 "$work/kjxs_x1000.txt"
bank_names=("sjqy.txt" "kjxs.txt" "kjxs.txt x1000")
bank_files=("$root/resources/sjqy.txt" "$root/resources/kjxs.txt" "$work/kjxs_x1000.txt")

# --- wine: a prefix of its own and a server kept running -----------------------------------------
wine=/usr/lib/wine/wine64
[ -x "$wine" ] || wine=$(command -v wine)
wineserver=/usr/lib/wine/wineserver64
[ -x "$wineserver" ] || wineserver=$(command -v wineserver)
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export XDG_RUNTIME_DIR=$work/runtime QT_QPA_PLATFORM=xcb LC_ALL=C.UTF-8
mkdir -p "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
results=$(mktemp -d)
trap '"$wineserver" -k 2>/dev/null || true; rm -rf "$results"' EXIT

systems=() commands=() options=()
if [ -x "$linux_program" ]; then
  systems+=("quivella (Linux, Qt)"); commands+=("$linux_program"); options+=("")
else
  echo "no $linux_program (cmake --preset release && cmake --build --preset release --target" \
       "quivella): Linux is left out"
fi
if [ -f "$windows_program" ]; then
  "$wineserver" -p 2>/dev/null || true
  "$wine" wineboot -i >/dev/null 2>&1 || true
  systems+=("quivella.exe (wine)"); commands+=("$wine $windows_program"); options+=("--paste")
else
  echo "no $windows_program (scripts/build-windows.sh makes it): wine is left out"
fi
[ ${#systems[@]} -gt 0 ] || exit 1

# --- The runs: each program over each bank -------------------------------------------------------
echo "keystroke to list and count repainted: $rounds rounds after one not counted; no network"
for s in "${!systems[@]}"; do
  for b in "${!bank_names[@]}"; do
    echo "${systems[$s]}, ${bank_names[$b]} ..."
    # A keystroke that timed out is counted as such; a run that timed nothing has failed.
    # shellcheck disable=SC2086  # the command and the option are words
    (cd "$work" && QUIVELLA_BENCH_BANK=${bank_files[$b]} LD_PRELOAD=$work/bank_shim.so \
       "$work/key_watch" ${options[$s]} "Quivella" "$rounds" "${isolate[@]}" ${commands[$s]} \
       >"$results/$s.$b" 2>>"$results/stderr") || true
    [ -s "$results/$s.$b" ] ||
      { echo "the run of ${systems[$s]} over ${bank_names[$b]} failed:"; cat "$results/stderr"; exit 1; }
  done
done

# --- Figures -----------------------------------------------------------------------------------
# Prints "median / 95th percentile" (nearest rank) of the figures on standard input, and how
# many keystrokes timed out.
figures() {
  awk '$1 == "timeout" { lost++; next } { print } END { if (lost) print "timeout", lost }' |
    sort -g | awk '$1 == "timeout" { lost = $2; next } { v[++n] = $1 }
      END { if (n == 0) { printf "none"; exit }
            m = (n % 2) ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
            r = int(0.95 * n); if (r < 0.95 * n) r++
            printf "%.1f / %.1f", m, v[r]
            if (lost) printf " (%d timed out)", lost }'
}
pools=$(cut -f1 "$results/0.0" | awk '!seen[$0]++')
for s in "${!systems[@]}"; do
  printf '\n%s: milliseconds, median / 95th percentile\n\n| pool |' "${systems[$s]}"
  printf ' %s |' "${bank_names[@]}"
  printf '\n|---|'
  printf -- '---|%.0s' "${bank_names[@]}"
  printf '\n'
  while IFS= read -r pool; do
    printf '| %s |' "$pool"
    for b in "${!bank_names[@]}"; do
      printf ' %s |' "$(awk -F'\t' -v p="$pool" '$1 == p { print $2 }' "$results/$s.$b" | figures)"
    done
    printf '\n'
  done <<<"$pools"
done
