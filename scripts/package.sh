#!/usr/bin/env bash
# Builds the Debian package of Tallyvane with CPack into build-package/,
# checks it (lintian: no errors; appstreamcli validate; desktop-file-validate)
# and runs it from a scratch root (scripts/package-test.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
ensure_packages
ensure_packages "${TALLYVANE_PACKAGE_TOOLS[@]}"

BUILD_DIR=${BUILD_DIR:-build-package}
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTALLYVANE_BUILD_TESTS=OFF -DTALLYVANE_BUILD_BENCH=OFF >/dev/null
cmake --build "$BUILD_DIR" -j"$(nproc)"
rm -f "$BUILD_DIR"/tallyvane_*.deb
(cd "$BUILD_DIR" && cpack -G DEB)
deb=$(ls "$BUILD_DIR"/tallyvane_*.deb)
echo "Built $deb"

# Debian's checks of the package itself.
lintian --fail-on error "$deb"

# The metadata and the desktop entry as installed.
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg -x "$deb" "$root"
appstreamcli validate --no-net "$root"/usr/share/metainfo/org.tallyvane.Tallyvane.metainfo.xml
desktop-file-validate "$root"/usr/share/applications/tallyvane.desktop

scripts/package-test.sh "$deb"
echo "$deb passed its checks"
