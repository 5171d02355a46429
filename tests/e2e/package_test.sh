#!/usr/bin/env bash
# Test of the Debian package: build it in a release tree of its own, check its name, its files
# and its control fields, run lintian, desktop-file-validate and appstreamcli on it, then unpack
# it and start the unpacked program in the window smoke test.
#
#   package_test.sh WORK_DIR VERSION [CMAKE_ARGUMENT...]
#
# WORK_DIR keeps the release tree between runs. Exit code 77 means skipped: a needed tool is
# missing.
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
work=$1
version=$2
shift 2
readonly skip=77 app_id=io.github.quivella.Quivella

for tool in cpack dpkg-deb dpkg-shlibdeps file readelf lintian desktop-file-validate appstreamcli; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIP: $tool is not installed"
    exit $skip
  fi
done

scratch=$(mktemp -d)
lint_dir=""
trap 'rm -rf "$scratch" ${lint_dir:+"$lint_dir"}' EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}

appstream_version=$(appstreamcli --version | grep -o '[0-9][0-9.]*' | head -n 1)
appstream_1=false
if dpkg --compare-versions "$appstream_version" ge 1.0; then appstream_1=true; fi

# The package, built the way packaging/build-deb.sh always builds it.
mkdir -p "$work"
started=$SECONDS
package=$("$source_dir/packaging/build-deb.sh" "$work/build" "$@" 2>"$work/build.log") ||
  { cat "$work/build.log"; fail "the package was not built"; }
echo "built $(basename "$package") in $((SECONDS - started)) s"
first_build=$scratch/first.deb
cp "$package" "$first_build"
arch=$(dpkg --print-architecture)
[ "$(basename "$package")" = "quivella_${version}_${arch}.deb" ] ||
  fail "package file $(basename "$package"), expected quivella_${version}_${arch}.deb"

echo "--- files"
dpkg-deb --contents "$package" || fail "dpkg-deb cannot read the package"
root=$scratch/root
dpkg-deb -x "$package" "$root" || fail "the package does not unpack"
actual=$(cd "$root" && find . ! -type d | sed 's|^\.||' | sort)
expected=$(
  {
    echo /usr/bin/quivella
    echo /usr/share/applications/$app_id.desktop
    echo /usr/share/metainfo/$app_id.metainfo.xml
    for size in 16 24 32 48 64 128 256; do
      echo /usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png
    done
    echo /usr/share/man/man1/quivella.1.gz
    echo /usr/share/doc/quivella/changelog.gz
    echo /usr/share/doc/quivella/copyright
    # With AppStream 1.0, which asks for a homepage the project does not have yet.
    if $appstream_1; then echo /usr/share/lintian/overrides/quivella; fi
  } | sort
)
[ "$actual" = "$expected" ] ||
  fail "the package's files differ from the expected ones:
$(diff <(echo "$expected") <(echo "$actual"))"

echo "--- control"
dpkg-deb --field "$package" || fail "no control fields"
field() { dpkg-deb --field "$package" "$1"; }
[ "$(field Version)" = "$version" ] || fail "Version $(field Version), expected $version"
for name in Maintainer Section Priority Description; do
  [ -n "$(field "$name")" ] || fail "no $name field"
done
[ "$(field Description | wc -l)" -gt 2 ] || fail "no long description"
# The run-time libraries come from dpkg-shlibdeps, so they follow what the program links.
for library in libqt6widgets6 libicu libcurl4 libpcre2-16-0 libglib2.0-0; do
  field Depends | grep -q "$library" || fail "Depends names no $library"
done
field Recommends | grep -q 'fonts-.*cjk\|fonts-wqy' || fail "no CJK font recommended"

# The package is not the sanitized test build.
program=$root/usr/bin/quivella
if readelf --dynamic --dyn-syms "$program" | grep -q 'asan\|ubsan'; then
  fail "the packaged program is built with a sanitizer"
fi

echo "--- the same bytes again"
# Every time stamp is the release's (SOURCE_DATE_EPOCH, by default the changelog's date), so
# building the same sources again gives the same package.
released=$(sed -n 's/^ -- .*  \([A-Z][a-z][a-z], .*\)$/\1/p' "$source_dir/packaging/changelog.in")
stamp=${SOURCE_DATE_EPOCH:-$(date -d "$released" +%s)}
dates=$(dpkg-deb --fsys-tarfile "$package" | TZ=UTC tar -t -v --full-time -f - |
        awk '{ print $4 "T" $5 }' | sort -u)
[ "$(date -u -d "$dates" +%s 2>/dev/null)" = "$stamp" ] ||
  fail "the package's files are dated $dates, not the release's $(date -u -d "@$stamp")"
package=$("$source_dir/packaging/build-deb.sh" "$work/build" "$@" 2>>"$work/build.log") ||
  { cat "$work/build.log"; fail "the package was not built again"; }
cmp "$first_build" "$package" || fail "a second build of the same sources gives other bytes"

echo "--- lintian"
# Lintian warns against running as root and unpacks the package as whoever runs it, so root
# hands it to an unprivileged user, with a world-readable copy of the package in a directory
# of /tmp, where it also runs: the checkout and ctest's working directory may lie under a
# directory that only its owner may enter.
lint=(lintian --fail-on error,warning --display-info)
lintable=$package
lint_cwd=$scratch
if [ "$(id -u)" -eq 0 ] && setpriv --reuid=nobody --regid=nogroup --clear-groups true 2>/dev/null; then
  lint_dir=$(mktemp -d /tmp/quivella-lint.XXXXXX)
  chmod 755 "$lint_dir"
  mkdir -m 777 "$lint_dir/tmp"
  install -m 644 "$package" "$lint_dir/"
  lintable=$lint_dir/$(basename "$package")
  lint_cwd=$lint_dir/tmp
  lint=(setpriv --reuid=nobody --regid=nogroup --clear-groups
        env HOME="$lint_dir/tmp" TMPDIR="$lint_dir/tmp" "${lint[@]}")
fi
(cd "$lint_cwd" && "${lint[@]}" "$lintable") || fail "lintian found errors or warnings"

echo "--- desktop entry"
entry=$root/usr/share/applications/$app_id.desktop
desktop-file-validate "$entry" || fail "desktop-file-validate rejects the desktop entry"
grep -qx "Icon=$app_id" "$entry" || fail "the desktop entry does not name the packaged icon"
grep -qx "Exec=quivella" "$entry" || fail "the desktop entry does not start the packaged program"

echo "--- AppStream"
# The tree check also finds the desktop entry that the metadata names as its launchable.
# AppStream 1.0 asks for a homepage, and the project has no public web site yet (the package's
# lintian override says the same): that issue alone is let through. AppStream 0.16 knows no
# such issue and refuses to override it.
validate=(appstreamcli validate-tree --no-net --strict --explain)
if $appstream_1; then
  validate+=(--override=url-homepage-missing=pedantic)
fi
"${validate[@]}" "$root" || fail "appstreamcli finds issues in the metadata"
grep -q "<release version=\"$version\" date=\"$(date -u -d "$released" +%F)\"" \
  "$root/usr/share/metainfo/$app_id.metainfo.xml" ||
  fail "the metadata does not give the release's date from the changelog"

echo "--- the unpacked program"
"$here/window_smoke.sh" "$program"
