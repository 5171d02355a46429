#!/usr/bin/env bash
# The manual page against the program: it renders without a warning (the check lintian makes),
# and the statements a user relies on name what the sources do: the bank files and the hour
# that switches them, the fallback clock, the temporary-directory variables, the new files the
# start removes, the longest query, the proxy variables and the exit codes.
#
#   manual_page_test.sh PAGE SOURCE_DIR
#
# Exit code 77 means skipped: man is not installed.
set -uo pipefail

page=$1
source=$2
failed=0
fail() { echo "FAIL: $*"; failed=1; }

if ! command -v man >/dev/null 2>&1; then
  echo "SKIP: man is not installed"
  exit 77
fi

warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 \
  man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "the page renders with warnings: $warnings"

# The page's text with the font macros and the roff escapes that may stand inside a word taken
# out.
text=$(sed -e 's/\\-/-/g' -e 's/\\%//g' -e 's/\\f[BIRP]//g' -e 's/^\.[BI]R\{0,1\} //' \
  -e 's/ ", " /, /g' "$page" | tr '\n' ' ' | tr -s ' ')
says() { grep -qF -- "$1" <<<"$text" || fail "the page does not say \"$1\" ($2)"; }
never_says() { ! grep -qF -- "$1" <<<"$text" || fail "the page still says \"$1\" ($2)"; }
# Prints the first string literal on the line of $2 in source file $1.
literal() { grep -m1 -- "$2" "$source/$1" | sed -E 's/[^"]*"([^"]*)".*/\1/'; }
number() { grep -m1 -- "$2" "$source/$1" | sed -E 's/.*= *([0-9]+).*/\1/'; }

sjqy=$(literal banks/bank_files.h 'kSjqyFileName =')
kjxs=$(literal banks/bank_files.h 'kKjxsFileName =')
hour=$(number banks/bank_selection.h 'kKjxsFirstHour =')
mark=$(literal platform/new_file_names.h 'kNewFileMark =')
longest=$(number regex/regex_syntax.h 'kMaxPatternLength =')
variables=$(grep -m1 'for (const char\* variable : {' "$source/platform/linux/files.cpp" |
  sed -E 's/.*\{(.*)\}.*/\1/; s/"//g; s/, */ /g')
for value in sjqy kjxs hour mark longest variables; do
  [ -n "${!value}" ] || fail "the test found no $value in the sources"
done

says "\$TMPDIR/$sjqy" "the morning bank file"
says "\$TMPDIR/$kjxs" "the afternoon bank file"
says "before $hour o'clock" "the hour the banks switch"
says "the second from $hour o'clock on" "the hour the banks switch"
says "system clock as UTC plus eight hours" "the clock without the page"
never_says "as 8 o'clock" "the clock without the page"
never_says "fragment of a regular expression" "the query is a pattern of its own"
says "regular expression of its own" "the query is a pattern of its own"
says "longer than $longest characters" "the longest query"
says "is empty, holds a NUL byte or begins with the byte 0x1A gives way to the built-in copy" \
  "a damaged bank file"
says "A 0x1A byte further on that begins a character ends the text" "a damaged bank file"
says "NAME$mark" "the new files the start removes"
says "older than a minute and holds the start of the bank" "what the start removes"
says "$(sed 's/ /, /g' <<<"$variables")" "the temporary-directory variables, in order"
says "http_proxy, all_proxy, ALL_PROXY, no_proxy, NO_PROXY" "the proxy variables libcurl reads"
says "HTTP_PROXY is not read" "the proxy variables"
says "0 when the window has been closed; 1 when the display was lost" "the exit codes"
says "; 255 after a fatal error" "the exit codes"
says "MIT licence" "the licence"

[ $failed -eq 0 ] && echo "PASS: the manual page renders cleanly and says what the program does"
exit $failed
