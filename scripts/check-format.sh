#!/usr/bin/env bash
# Checks that every tracked C++ source (*.cpp, *.h) is exactly what clang-format makes of it with
# the style in .clang-format; lists the files that differ and fails when there is one.
#
#   scripts/check-format.sh          check
#   scripts/check-format.sh --fix    rewrite the files that differ in place
#
# The style is settled with clang-format 14 (Debian 12's); other releases lay out some code
# differently, so the check runs with clang-format 14 alone and is skipped, with a note, where it
# is not installed (Debian 13 has no clang-format 14). --fix fails there instead.
set -euo pipefail
cd "$(dirname "$0")/.."

fix=false
case ${1:-} in
  "") ;;
  --fix) fix=true ;;
  *) echo "usage: scripts/check-format.sh [--fix]" >&2; exit 2 ;;
esac

version=14
formatter=""
for candidate in "clang-format-$version" clang-format; do
  if command -v "$candidate" >/dev/null 2>&1 &&
     "$candidate" --version | grep -Eq "version $version\."; then
    formatter=$candidate
    break
  fi
done
if [ -z "$formatter" ]; then
  if $fix; then
    echo "check-format.sh: clang-format $version is not installed" >&2
    exit 1
  fi
  echo "check-format.sh: skipped: clang-format $version, which the style is settled with, is not installed"
  exit 0
fi

# The tracked files; in a copy without git's data, the files below the tree but out/.
files=()
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  while IFS= read -r -d '' file; do
    [ -f "$file" ] && files+=("$file")
  done < <(git ls-files -z -- '*.cpp' '*.h')
else
  while IFS= read -r -d '' file; do
    files+=("${file#./}")
  done < <(find . \( -path ./out -o -path ./.git \) -prune -o -type f \
             \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z)
fi
if [ ${#files[@]} -eq 0 ]; then
  echo "check-format.sh: no C++ source found" >&2
  exit 1
fi

if $fix; then
  "$formatter" -i --style=file "${files[@]}"
  echo "check-format.sh: formatted ${#files[@]} files with $formatter"
  exit 0
fi

# clang-format --dry-run warns at every place whose layout differs, naming its file first.
status=0
report=$("$formatter" --dry-run --style=file "${files[@]}" 2>&1) || status=$?
if [ "$status" -ne 0 ]; then
  echo "$report" >&2
  echo "check-format.sh: $formatter failed" >&2
  exit 1
fi
differing=()
while IFS= read -r file; do
  [ -n "$file" ] && differing+=("$file")
done < <(echo "$report" | sed -n 's/^\(.*\):[0-9]*:[0-9]*: warning: .*\[-Wclang-format-violations\]$/\1/p' |
           sort -u)
if [ ${#differing[@]} -ne 0 ]; then
  echo "check-format.sh: ${#differing[@]} of ${#files[@]} C++ files differ from $formatter's layout:"
  printf '  %s\n' "${differing[@]}"
  echo "See what differs with: $formatter --dry-run FILE; rewrite them with: scripts/check-format.sh --fix"
  exit 1
fi
echo "check-format.sh: ${#files[@]} C++ files formatted as $formatter lays them out"
