#!/usr/bin/env bash
# Installs what is missing and builds the Debian package of Quivella from a release build,
# as out/build/package/quivella_<version>_<arch>.deb.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
package=$(packaging/build-deb.sh out/build/package)
echo "Built $package"
echo "Install it with: sudo apt install ./$package"
