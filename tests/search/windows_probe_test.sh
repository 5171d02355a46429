#!/bin/sh
# The Windows probe against the Linux probe: `quivella-probe search` over both shipped banks, for
# a table of queries (plain, groups, alternatives, classes, anchors, invalid ones, the empty one,
# characters code page 936 lacks or maps to look-alikes), must exit alike and write the same
# bytes. A bank under a folder named with Chinese characters and a space checks the file name's
# way in on Windows.
#   windows_probe_test.sh WINE_RUN WINDOWS_PROBE LINUX_PROBE RESOURCES_DIR
set -u
run=$1
windows=$2
linux=$3
resources=$4

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/题库 目录"
cp "$resources/kjxs.txt" "$work/题库 目录/kjxs.txt"

cases=0
failures=0
# Compares both probes on one bank file and one query.
compare() {
  cases=$((cases + 1))
  "$linux" search "$1" "$2" >"$work/linux.out" 2>/dev/null
  linux_status=$?
  "$run" "$windows" search "$1" "$2" >"$work/windows.out" 2>/dev/null
  windows_status=$?
  if [ "$linux_status" -ne "$windows_status" ] || ! cmp -s "$work/linux.out" "$work/windows.out"
  then
    failures=$((failures + 1))
    echo "DIFFERS: bank $1, query '$2' (exit $linux_status on Linux, $windows_status on Windows)"
    diff "$work/linux.out" "$work/windows.out" | head -n 10
  fi
}

for bank in "$resources/kjxs.txt" "$resources/sjqy.txt"; do
  while IFS= read -r query; do
    compare "$bank" "$query"
  done <<'QUERIES'
皇帝
中国
a

(皇帝)(.*)年
(?:中|国)+的
皇帝|中国
[0-9]+
[^a-z]帝
[一-龥]{4}
\d{2,}
^中
帝$
.
ABC
(
[
a{2,1}
*
\
¦
😀
QUERIES
done

# The known answer, so that two probes that both fail cannot agree.
"$linux" search "$resources/kjxs.txt" 皇帝 | tail -n 1 >"$work/label"
if [ "$(cat "$work/label")" != "11 条" ]; then
  failures=$((failures + 1))
  echo "DIFFERS: 皇帝 over kjxs.txt gives '$(cat "$work/label")' on Linux, not '11 条'"
fi
compare "$work/题库 目录/kjxs.txt" 皇帝
compare "$work/missing.txt" 皇帝

echo "$cases cases, $failures differing"
[ "$failures" -eq 0 ]
