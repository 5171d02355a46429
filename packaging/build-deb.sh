#!/usr/bin/env bash
# Builds the Debian package in a release tree of its own and prints the package's path.
#
#   packaging/build-deb.sh BUILD_DIR [CMAKE_ARGUMENT...]
#
# The tree holds only what the package needs: no tests, benchmarks or developer tools, and no
# sanitizers. The compiler and linker flags are Debian's own (dpkg-buildflags) with all its
# hardening (fortified functions, stack protector, read-only relocations bound at start), less
# the debugging information, which the package strips anyway. Needs what scripts/install-deps.sh installs; installs nothing itself.
# Only the package's path goes to standard output; the build's own output goes to standard
# error.
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${1:?usage: build-deb.sh BUILD_DIR [CMAKE_ARGUMENT...]}
shift

# Every time stamp in the package is the release's own date from the changelog, unless the
# caller sets SOURCE_DATE_EPOCH: two builds of the same sources give the same bytes.
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  released=$(sed -n 's/^ -- .*  \([A-Z][a-z][a-z], .*\)$/\1/p' "$source_dir/packaging/changelog.in")
  SOURCE_DATE_EPOCH=$(date -d "${released:?packaging/changelog.in names no date}" +%s)
  export SOURCE_DATE_EPOCH
fi

export DEB_BUILD_MAINT_OPTIONS=hardening=+all DEB_CXXFLAGS_MAINT_STRIP=-g
CXXFLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
LDFLAGS=$(dpkg-buildflags --get LDFLAGS)
export CXXFLAGS LDFLAGS

mkdir -p "$build_dir"
cmake -S "$source_dir" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DQUIVELLA_BUILD_TESTS=OFF -DQUIVELLA_BUILD_BENCH=OFF -DQUIVELLA_BUILD_TOOLS=OFF \
  -DQUIVELLA_SANITIZE=OFF -DQUIVELLA_WERROR=OFF "$@" >&2
cmake --build "$build_dir" --parallel 2 >&2
rm -f "$build_dir"/quivella_*.deb
(cd "$build_dir" && cpack -G DEB) >&2

packages=("$build_dir"/quivella_*_"$(dpkg --print-architecture)".deb)
[ -f "${packages[0]}" ] || { echo "build-deb.sh: cpack made no package" >&2; exit 1; }
echo "${packages[0]}"
