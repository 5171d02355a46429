#!/usr/bin/env bash
# Installs the Debian packages of the named sets, when they are missing:
#
#   scripts/install-deps.sh [SET...]
#
#   linux    (the default) what Quivella needs to build, run and test on Linux, package it and
#            check the C++ sources' format;
#   windows  what the Windows cross-build and its tests under wine need beyond that (mingw-w64
#            with the posix thread model, wine, localedef's data, the source-package tools, Xvfb,
#            a compiler cache);
#   bench    what bench/startup.sh and bench/keystroke.sh need beyond both (the Xlib headers of
#            their window watchers, and those of the test and damage extensions the typist uses).
#
# Safe to run again: it asks apt only for what dpkg does not already have. The same names serve
# Debian 12 and 13 (libclang-rt-dev and clang-format, not versioned ones; every library comes in
# through its -dev package, whose name did not change with the 64-bit time transition).
set -euo pipefail

usage() {
  echo "usage: scripts/install-deps.sh [linux|windows|bench]..." >&2
  exit 2
}

linux_packages=(
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev qt6-qpa-plugins libqt6test6
  libcurl4-openssl-dev libicu-dev libpcre2-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  xvfb xauth xdotool x11-utils fonts-wqy-microhei openbox
  at-spi2-core dbus-daemon python3-gi gir1.2-atspi-2.0
  nodejs clang libclang-rt-dev
  ripgrep
  libglib2.0-dev
  dpkg-dev file lintian appstream desktop-file-utils
  debootstrap
  clang-format
)
windows_packages=(g++-mingw-w64-x86-64-posix wine wine64 dpkg-dev locales xvfb xauth ccache)
bench_packages=(libx11-dev libxtst-dev libxdamage-dev)

[ $# -gt 0 ] || set -- linux
packages=()
for set in "$@"; do
  case $set in
    linux) packages+=("${linux_packages[@]}") ;;
    windows) packages+=("${windows_packages[@]}") ;;
    bench) packages+=("${bench_packages[@]}") ;;
    *) usage ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  case " ${missing[*]} " in *" $p "*) continue ;; esac
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
# The node binary may come from another source than Debian's package.
if command -v node >/dev/null 2>&1; then
  kept=()
  for p in "${missing[@]}"; do [ "$p" = nodejs ] || kept+=("$p"); done
  missing=("${kept[@]}")
fi

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
