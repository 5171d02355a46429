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
trap 'rm -rf "$scratch"' EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}

# The package, built the way packaging/build-deb.sh always builds it.
mkdir -p "$work"
started=$SECONDS
package=$("$source_dir/packaging/build-deb.sh" "$work/build" "$@" 2>"$work/build.log") ||
  { cat "$work/build.log"; fail "the package was not built"; }
echo "built $(basename "$package") in $((SECONDS - started)) s"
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

echo "--- lintian"
# Lintian warns against running as root and unpacks the package as whoever runs it, so root
# hands it to an unprivileged user, with a world-readable copy of the package.
lint=(lintian --fail-on error,warning --display-info)
lintable=$package
if [ "$(id -u)" -eq 0 ] && setpriv --reuid=nobody --regid=nogroup --clear-groups true 2>/dev/null; then
  chmod 755 "$scratch"
  mkdir -m 755 "$scratch/lint"
  mkdir -m 777 "$scratch/lint/tmp"
  install -m 644 "$package" "$scratch/lint/"
  lintable=$scratch/lint/$(basename "$package")
  lint=(setpriv --reuid=nobody --regid=nogroup --clear-groups
        env HOME="$scratch/lint/tmp" TMPDIR="$scratch/lint/tmp" "${lint[@]}")
fi
"${lint[@]}" "$lintable" || fail "lintian found errors or warnings"

echo "--- desktop entry"
entry=$root/usr/share/applications/$app_id.desktop
desktop-file-validate "$entry" || fail "desktop-file-validate rejects the desktop entry"
grep -qx "Icon=$app_id" "$entry" || fail "the desktop entry does not name the packaged icon"
grep -qx "Exec=quivella" "$entry" || fail "the desktop entry does not start the packaged program"

echo "--- AppStream"
# The tree check also finds the desktop entry that the metadata names as its launchable.
appstreamcli validate-tree --no-net --strict --explain "$root" ||
  fail "appstreamcli finds issues in the metadata"

echo "--- the unpacked program"
"$here/window_smoke.sh" "$program"
