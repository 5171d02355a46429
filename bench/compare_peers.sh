#!/usr/bin/env bash
# Times the window's search (quivella-probe search) against grep -P and ripgrep, as whole
# processes, on one synthetic bank and one list of queries, and prints the medians and ratios.
#
#   bench/compare_peers.sh [BUILD_DIR] [COPIES] [RUNS]
#
# BUILD_DIR is a release build (default out/build/release) with the targets quivella-probe and
# bench_write_bank; COPIES is the synthetic bank's size in copies of kjxs.txt (default 1000);
# RUNS the timed runs of each command and query (default 11), taken in turns so that drift in the
# machine's speed falls on all three alike. The peers search a UTF-8 copy of the bank for
# "(.*QUERY.*\?)(.*)" with letter case ignored; every command prints its lines into a pipe.
set -euo pipefail

build=${1:-out/build/release}
copies=${2:-1000}
runs=${3:-11}
probe=$build/tools/probe/quivella-probe
writer=$build/bench/bench_write_bank
for tool in "$probe" "$writer"; do
  [ -x "$tool" ] || { echo "missing $tool: build it first (cmake --build --preset release)" >&2; exit 2; }
done
for tool in grep rg iconv; do
  command -v "$tool" >/dev/null || { echo "missing $tool (scripts/install-deps.sh installs it)" >&2; exit 2; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$writer" "$copies" "$work/bank.txt"
iconv -f CP936 -t UTF-8 "$work/bank.txt" >"$work/bank.utf8.txt"

names=(empty cjk1 cjk2 ascii regex)
queries=("" "国" "中国" "a" "[0-9]+.*年")

# Prints the wall time of one run of the command, in milliseconds, its output into a pipe.
run_ms() {
  local start end
  start=$(date +%s%N)
  "$@" | cat >/dev/null
  end=$(date +%s%N)
  awk -v ns=$((end - start)) 'BEGIN { printf "%.2f\n", ns / 1e6 }'
}

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

printf 'bank: %d copies of kjxs.txt, %d bytes; %d runs each, medians in ms\n\n' \
  "$copies" "$(stat -c %s "$work/bank.txt")" "$runs"
printf '| query | probe | grep -P | ripgrep | probe/grep | probe/rg | rows |\n'
printf '|---|---|---|---|---|---|---|\n'
for i in "${!names[@]}"; do
  q=${queries[$i]}
  peer="(.*${q}.*\\?)(.*)"
  : >"$work/p" && : >"$work/g" && : >"$work/r"
  # One untimed run of each, to warm the page cache.
  run_ms "$probe" search "$work/bank.txt" "$q" >/dev/null
  run_ms grep -P -i -- "$peer" "$work/bank.utf8.txt" >/dev/null
  run_ms rg -i --no-filename --no-line-number -- "$peer" "$work/bank.utf8.txt" >/dev/null
  for _ in $(seq "$runs"); do
    run_ms "$probe" search "$work/bank.txt" "$q" >>"$work/p"
    run_ms grep -P -i -- "$peer" "$work/bank.utf8.txt" >>"$work/g"
    run_ms rg -i --no-filename --no-line-number -- "$peer" "$work/bank.utf8.txt" >>"$work/r"
  done
  p=$(median <"$work/p") g=$(median <"$work/g") r=$(median <"$work/r")
  rows=$("$probe" search "$work/bank.txt" "$q" | tail -n 1)
  awk -v n="${names[$i]}" -v p="$p" -v g="$g" -v r="$r" -v rows="$rows" \
    'BEGIN { printf "| %s | %.1f | %.1f | %.1f | %.2f | %.2f | %s |\n", n, p, g, r, p / g, p / r, rows }'
done
