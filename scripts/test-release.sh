#!/usr/bin/env bash
# Runs the README's test command and the package build on another Debian release: builds a
# minimal root of that release with debootstrap from the package archive this machine uses,
# copies the checkout into it and runs, as root inside it,
#
#   CI=true bash scripts/test.sh      and      bash scripts/package.sh
#
#   scripts/test-release.sh [--root DIR] CODENAME        e.g. scripts/test-release.sh trixie
#
# By default the root is built fresh in a temporary directory and removed afterwards, so
# nothing is kept between runs. With --root DIR (or QUIVELLA_RELEASE_ROOT=DIR) the root is
# kept in DIR: a later run with the same DIR skips debootstrap and keeps the copy's build
# trees, which only pays off while working on this script or on the release itself.
#
# Needs root (it re-runs itself through sudo otherwise). Every mount it makes is undone when it
# ends, also on failure or interruption.
set -euo pipefail

usage() {
  echo "usage: scripts/test-release.sh [--root DIR] CODENAME" >&2
  exit 2
}

keep_root=${QUIVELLA_RELEASE_ROOT:-}
codename=""
while [ $# -gt 0 ]; do
  case $1 in
    --root) [ $# -ge 2 ] || usage; keep_root=$2; shift 2 ;;
    --root=*) keep_root=${1#--root=}; shift ;;
    -h|--help) usage ;;
    -*) usage ;;
    *) [ -z "$codename" ] || usage; codename=$1; shift ;;
  esac
done
[ -n "$codename" ] || usage
case $codename in *[!a-z0-9-]*) echo "test-release.sh: bad release name '$codename'" >&2; exit 2 ;; esac

if [ "$(id -u)" -ne 0 ]; then
  exec sudo QUIVELLA_RELEASE_ROOT="$keep_root" bash "$0" "$codename"
fi

source_dir=$(cd "$(dirname "$0")/.." && pwd)
started=$SECONDS
say() { echo "=== test-release [$((SECONDS - started)) s] $*"; }

export DEBIAN_FRONTEND=noninteractive
if ! command -v debootstrap >/dev/null 2>&1; then
  say "installing debootstrap"
  apt-get update -q
  apt-get install -y -q --no-install-recommends debootstrap
fi

# The archive this machine installs from: the URI that serves its own release (and the one that
# serves its security updates), read from its apt sources, one-line and deb822 alike.
host_codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
ReadSources() {
  local file
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$file" ] || continue
    # deb [options] URI SUITE COMPONENT...
    sed -e 's/#.*//' -e 's/\[[^]]*\]//' "$file" |
      awk '$1 == "deb" && NF >= 3 { print $2, $3 }'
  done
  for file in /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] || continue
    # Stanzas separated by blank lines; each URI with each suite of an enabled "deb" stanza.
    awk '
      function flush(   i, j, nu, ns, u, s) {
        if (types ~ /(^| )deb( |$)/ && enabled != "no") {
          nu = split(uris, u, " "); ns = split(suites, s, " ")
          for (i = 1; i <= nu; i++) for (j = 1; j <= ns; j++) print u[i], s[j]
        }
        types = ""; uris = ""; suites = ""; enabled = ""
      }
      /^[ \t]*#/ { next }
      /^[ \t]*$/ { flush(); next }
      {
        key = tolower($1); sub(/:$/, "", key); $1 = ""; value = $0; sub(/^ +/, "", value)
        if (key == "types") types = value
        else if (key == "uris") uris = value
        else if (key == "suites") suites = value
        else if (key == "enabled") enabled = tolower(value)
      }
      END { flush() }
    ' "$file"
  done
}
sources=$(ReadSources)
mirror=$(awk -v c="$host_codename" '$2 == c { print $1; exit }' <<<"$sources")
security=$(awk -v c="$host_codename" '$2 == c "-security" || $2 == c "/updates" { print $1; exit }' <<<"$sources")
if [ -z "$mirror" ]; then
  echo "test-release.sh: no archive for '$host_codename' in this machine's apt sources" >&2
  exit 1
fi
mirror=${mirror%/}
security=${security%/}

# The root: a fresh temporary one, or the kept one.
if [ -n "$keep_root" ]; then
  mkdir -p "$keep_root"
  root=$(cd "$keep_root" && pwd)
else
  root=$(mktemp -d "${TMPDIR:-/var/tmp}/quivella-$codename.XXXXXX")
fi
[ "$root" != / ] || { echo "test-release.sh: refusing / as the root" >&2; exit 1; }

mounted=()
Cleanup() {
  local status=$? pid i
  trap - EXIT INT TERM HUP
  # Processes still running inside the root (a test's X server, say) would keep it busy.
  for pid in $(ls /proc | grep -E '^[0-9]+$'); do
    if [ "$(readlink "/proc/$pid/root" 2>/dev/null)" = "$root" ]; then
      kill -KILL "$pid" 2>/dev/null || true
    fi
  done
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    umount "${mounted[i]}" 2>/dev/null || umount --lazy "${mounted[i]}" ||
      echo "test-release.sh: could not unmount ${mounted[i]}" >&2
  done
  if [ -z "$keep_root" ]; then
    if grep -q " $root/" /proc/self/mounts; then
      echo "test-release.sh: mounts left under $root; not removing it" >&2
    else
      rm -rf --one-file-system "$root"
    fi
  fi
  exit "$status"
}
trap Cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

if [ ! -f "$root/.quivella-root-ready" ]; then
  say "debootstrap $codename from $mirror into $root"
  find "$root" -mindepth 1 -maxdepth 1 -exec rm -rf --one-file-system {} +
  debootstrap --variant=minbase "$codename" "$root" "$mirror"
  {
    echo "deb $mirror $codename main"
    echo "deb $mirror $codename-updates main"
    [ -z "$security" ] || echo "deb $security $codename-security main"
  } >"$root/etc/apt/sources.list"
  # No service starts inside the root while packages install.
  printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
  chmod 755 "$root/usr/sbin/policy-rc.d"
  touch "$root/.quivella-root-ready"
else
  say "reusing the $codename root in $root"
fi
cp /etc/resolv.conf "$root/etc/resolv.conf"
grep -q localhost "$root/etc/hosts" 2>/dev/null || printf '127.0.0.1\tlocalhost\n::1\tlocalhost\n' >>"$root/etc/hosts"

# What the tests need: processes, devices, pseudo-terminals and shared memory (the X server).
Mount() {
  local target=$root$1
  shift
  mkdir -p "$target"
  mount "$@" "$target"
  mounted+=("$target")
}
Mount /proc -t proc proc
Mount /sys --bind /sys
Mount /dev --bind /dev
Mount /dev/pts --bind /dev/pts
Mount /dev/shm -t tmpfs -o mode=1777 tmpfs

# The checkout: tracked files and untracked ones that are not ignored (never out/). A kept
# root keeps its out/ so that its build trees carry on where they were.
say "copying $source_dir into $root/src"
mkdir -p "$root/src"
find "$root/src" -mindepth 1 -maxdepth 1 ! -name out -exec rm -rf --one-file-system {} +
if git -C "$source_dir" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  (cd "$source_dir" && git ls-files -z --cached --others --exclude-standard |
     while IFS= read -r -d '' file; do [ -e "$file" ] && printf '%s\0' "$file"; done |
     tar --null --no-recursion -T - -cf -) | tar -xf - -C "$root/src"
else
  (cd "$source_dir" && tar --exclude=./out --exclude=./.git -cf - .) | tar -xf - -C "$root/src"
fi

Inside() {
  chroot "$root" /usr/bin/env -i \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    HOME=/root LANG=C.UTF-8 TERM="${TERM:-dumb}" DEBIAN_FRONTEND=noninteractive "$@"
}

failed=()
say "CI=true bash scripts/test.sh inside $codename"
Inside bash -c 'cd /src && CI=true bash scripts/test.sh' || failed+=("scripts/test.sh")
say "bash scripts/package.sh inside $codename"
Inside bash -c 'cd /src && bash scripts/package.sh' || failed+=("scripts/package.sh")

say "versions inside $codename:"
Inside dpkg-query -W -f='  ${Package} ${Version}\n' \
  gcc cmake qt6-base-dev libpcre2-dev libicu-dev 'libcurl4*' libbenchmark-dev clang lintian \
  appstream 2>/dev/null | grep -v ' $' || true

if [ ${#failed[@]} -ne 0 ]; then
  say "FAILED on $codename: ${failed[*]}"
  exit 1
fi
say "passed on $codename"
