#!/usr/bin/env bash
# Builds Quivella for 64-bit Windows on Debian and tests it under wine, in one command:
#   1. installs what is missing (scripts/install-deps.sh linux windows: the host build's packages,
#      mingw-w64, wine, localedef's data, the source-package tools, Xvfb);
#   2. builds the Windows third-party libraries once, cached by version under
#      out/third-party/windows/<name>-<version>/ (scripts/build-windows-third-party.sh): PCRE2
#      (16-bit, JIT, static) from Debian's own source package, GoogleTest from the sources
#      Debian's googletest package installs;
#   3. builds the Linux probe in a small host tree (out/build/host-probe), which the Windows
#      probe's output is compared with, unless QUIVELLA_HOST_PROBE names one;
#   4. configures, builds and tests the preset "windows" (out/build/windows), the tests under wine;
#   5. copies the programs into out/windows/, stripped, and makes the download
#      out/windows/Quivella-<version>-windows-x64.zip (packaging/windows/make_zip.py): quivella.exe,
#      LICENSE and the players' read-me, the same bytes from the same sources.
# Arguments go to ctest (for example -R unit.regex).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

# Prints a stage's name with the seconds the script has taken so far.
stage() { echo "== build-windows.sh, ${SECONDS} s: $*"; }

# --- 1. Packages --------------------------------------------------------------------------------
stage "packages"
scripts/install-deps.sh linux windows

launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi

# --- 2. Third-party libraries for Windows ------------------------------------------------------
stage "third-party libraries"
scripts/build-windows-third-party.sh

# --- 3. The Linux probe, which the Windows probe is compared with --------------------------------
# QUIVELLA_HOST_PROBE may name one already built (CI's Linux build has one): then none is built.
stage "the Linux probe"
host_probe=${QUIVELLA_HOST_PROBE:-}
if [ -z "$host_probe" ]; then
  host="$root/out/build/host-probe"
  cmake -S "$root" -B "$host" -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" \
    -DQUIVELLA_BUILD_TESTS=OFF -DQUIVELLA_BUILD_BENCH=OFF -DQUIVELLA_BUILD_TOOLS=ON >/dev/null
  cmake --build "$host" --target quivella-probe
  host_probe="$host/tools/probe/quivella-probe"
fi
host_probe=$(realpath "$host_probe")

# --- 4. Quivella for Windows, tested under wine ------------------------------------------------
werror=()
if [ "${CI:-}" = "true" ]; then
  werror=(-DQUIVELLA_WERROR=ON)
fi
# The toolchain file's flags for reproducible programs reach a build tree's cache when it is first
# configured: a tree configured before they existed is configured afresh, once.
build="$root/out/build/windows"
fresh=()
if [ -f "$build/CMakeCache.txt" ] && ! grep -q -- "--no-insert-timestamp" "$build/CMakeCache.txt"; then
  fresh=(--fresh)
fi
cmake --preset windows "${fresh[@]}" "${launcher[@]}" "${werror[@]}" \
  -DQUIVELLA_HOST_PROBE="$host_probe"
stage "the Windows build"
cmake --build --preset windows
stage "the Windows tests"
status=0
ctest --preset windows -j "$(nproc)" "$@" || status=$?
# The tests' wine server would outlive them by a minute.
wineserver=$(sed -n 's/^QUIVELLA_WINESERVER:FILEPATH=//p' "$build/CMakeCache.txt")
WINEPREFIX="$build/wine/prefix" "$wineserver" -k 2>/dev/null || true
# And the display the runner started for them.
if [ -s "$build/wine/xvfb.display.pid" ]; then
  kill "$(cat "$build/wine/xvfb.display.pid")" 2>/dev/null || true
  rm -f "$build/wine/xvfb.display" "$build/wine/xvfb.display.pid"
fi
if [ "$status" -ne 0 ]; then
  exit "$status"
fi

# --- 5. The programs ---------------------------------------------------------------------------
programs="$root/out/windows"
rm -rf "$programs"
mkdir -p "$programs"
# strip would write the current time into the PE header; the linker wrote none.
SOURCE_DATE_EPOCH=0 x86_64-w64-mingw32-strip -o "$programs/quivella-probe.exe" \
  "$build/tools/probe/quivella-probe.exe"
stage "the zip"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
program=$(find "$build" -maxdepth 3 -name quivella.exe ! -path "$build/wine/*" |
            head -n 1)
if [ -n "$program" ]; then
  zip=$(python3 packaging/windows/make_zip.py --version "$version" \
          --strip x86_64-w64-mingw32-strip "$program" LICENSE packaging/windows/使用说明.txt \
          "$programs")
  SOURCE_DATE_EPOCH=0 x86_64-w64-mingw32-strip -o "$programs/quivella.exe" "$program"
  echo "$zip: $(stat -c %s "$zip") bytes, sha256 $(sha256sum "$zip" | cut -d ' ' -f 1)"
else
  echo "no quivella.exe in $build: no zip"
fi
stage "done"
echo "Windows programs in $programs:"
ls -l "$programs"
