#!/usr/bin/env bash
# Builds the third-party libraries of the Windows build once, cached by version under
# out/third-party/windows/<name>-<version>/ (each prefix marked finished by a file .built), where
# the toolchain file cmake/toolchains/mingw-w64-x86_64.cmake finds them:
#   - PCRE2 (16-bit, JIT, static) from Debian's own pcre2 source package, the upstream release of
#     the library this machine's Debian ships, fetched with apt-get source under an apt
#     configuration of the script's own below out/third-party/apt/;
#   - GoogleTest from the sources Debian's googletest package installs, at that package's version.
# A prefix already built, of that version or of another Debian revision of the same upstream
# release, is kept; a new version replaces the old one. scripts/build-windows.sh runs this script;
# it needs what scripts/install-deps.sh linux windows installs and installs nothing itself.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

third_party="$root/out/third-party/windows"
toolchain="$root/cmake/toolchains/mingw-w64-x86_64.cmake"
mkdir -p "$third_party"

launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi

# Prints the Debian archives this machine installs packages from, one "URI SUITE" a line, from
# the deb entries of its apt sources (one-line or deb822 format).
debian_archives() {
  local file
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$file" ] || continue
    awk '$1 == "deb" && $0 ~ /debian/ {
           i = 2; if ($i ~ /^\[/) { while ($i !~ /\]$/) i++; i++ }
           print $i, $(i + 1) }' "$file"
  done
  for file in /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] || continue
    awk 'BEGIN { RS = ""; FS = "\n" }
         $0 ~ /Types:[^\n]*deb/ {
           n = 0; m = 0
           for (i = 1; i <= NF; i++) {
             if ($i ~ /^URIs:/) n = split(substr($i, 6), uris, " ")
             if ($i ~ /^Suites:/) m = split(substr($i, 8), suites, " ")
           }
           for (u = 1; u <= n; u++) for (s = 1; s <= m; s++)
             if (uris[u] ~ /debian/) print uris[u], suites[s]
         }' "$file"
  done
}
# Runs apt-get or apt-cache (the first argument) under an apt configuration of its own (a
# sources list with deb-src lines for this machine's Debian archives, lists and cache below
# out/), so that the machine's apt configuration and lists stay as they are.
private_apt() {
  local tool=$1
  shift
  local apt_dir="$root/out/third-party/apt"
  "$tool" -o "Dir::Etc::SourceList=$apt_dir/sources.list" -o Dir::Etc::SourceParts=/dev/null \
    -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache" \
    -o Dir::Cache::pkgcache= -o Dir::Cache::srcpkgcache= -o APT::Sandbox::User=root "$@"
}

# Fetches the Debian source package name at version, else at the newest other Debian revision of
# the same upstream release the archive serves (an archive mirror may lack the newest revision's
# files), and unpacks it into dest/src. Prints the version it unpacked.
fetch_debian_source() {
  local name=$1 version=$2 dest=$3
  local apt_dir="$root/out/third-party/apt"
  mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
  debian_archives | sort -u | awk '{ print "deb-src", $1, $2, "main" }' >"$apt_dir/sources.list"
  if [ ! -s "$apt_dir/sources.list" ]; then
    echo "no Debian archive in this machine's apt sources" >&2
    return 1
  fi
  private_apt apt-get update -q >&2
  local candidates
  candidates=$( (echo "$version"
                 private_apt apt-cache showsrc "$name" | awk '/^Version:/ { print $2 }' |
                   grep -F "${version%%-*}-" | sort -r -V) | awk '!seen[$0]++')
  local candidate
  for candidate in $candidates; do
    rm -rf "$dest"
    mkdir -p "$dest"
    if (cd "$dest" && private_apt apt-get source --download-only -q "$name=$candidate" >&2); then
      (cd "$dest" && dpkg-source -x --no-check ./*.dsc src >/dev/null)
      echo "$candidate"
      return 0
    fi
    echo "$name $candidate: not served by the archive, trying another revision" >&2
  done
  return 1
}

# Prints the prefix of a finished build of name at version, or of another Debian revision of the
# same upstream release, if there is one.
built_prefix() {
  local name=$1 version=$2 dir
  for dir in "$third_party/$name-$version" "$third_party/$name-${version%%-*}"-*; do
    if [ -f "$dir/.built" ]; then
      echo "$dir"
      return 0
    fi
  done
  return 1
}

# PCRE2: the upstream release of the library this machine's Debian ships, so that both builds run
# the same engine (the regex dialect's case folding is checked against it).
pcre2_version=$(apt-cache policy libpcre2-16-0 | awk '/Candidate:/ { print $2 }')
if ! pcre2_prefix=$(built_prefix pcre2 "$pcre2_version"); then
  echo "Building PCRE2 $pcre2_version for Windows"
  work="$root/out/third-party/work/pcre2"
  pcre2_version=$(fetch_debian_source pcre2 "$pcre2_version" "$work")
  pcre2_prefix="$third_party/pcre2-$pcre2_version"
  rm -rf "$third_party"/pcre2-*  # the toolchain file takes every prefix there: one version each
  cmake -S "$work/src" -B "$work/build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$pcre2_prefix" "${launcher[@]}" \
    -DBUILD_SHARED_LIBS=OFF -DBUILD_STATIC_LIBS=ON -DPCRE2_BUILD_PCRE2_8=OFF \
    -DPCRE2_BUILD_PCRE2_16=ON -DPCRE2_SUPPORT_JIT=ON -DPCRE2_SUPPORT_UNICODE=ON \
    -DPCRE2_BUILD_PCRE2GREP=OFF -DPCRE2_BUILD_TESTS=OFF -DCMAKE_INSTALL_MESSAGE=NEVER \
    >"$work/configure.log"
  cmake --build "$work/build" --target install >"$work/build.log"
  touch "$pcre2_prefix/.built"
  rm -rf "$work"
fi

# GoogleTest: the sources Debian's googletest package installs, at that package's version.
gtest_version=$(dpkg-query -W -f='${Version}' googletest)
if ! gtest_prefix=$(built_prefix googletest "$gtest_version"); then
  echo "Building GoogleTest $gtest_version for Windows"
  gtest_prefix="$third_party/googletest-$gtest_version"
  work="$root/out/third-party/work/googletest"
  rm -rf "$work" "$third_party"/googletest-*
  cmake -S /usr/src/googletest -B "$work" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$gtest_prefix" "${launcher[@]}" \
    -DBUILD_SHARED_LIBS=OFF -Dgtest_disable_pthreads=OFF -DCMAKE_INSTALL_MESSAGE=NEVER \
    >/dev/null
  cmake --build "$work" --target install >"$work/build.log"
  touch "$gtest_prefix/.built"
  rm -rf "$work"
fi
rm -rf "$root/out/third-party/work"
