#!/usr/bin/env bash
# Installs what is missing (Debian 12), builds Tallyvane and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
ensure_packages

BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD_DIR" -j"$(nproc)"
# The tests on the server start a private PostgreSQL cluster (a CTest
# fixture, scripts/pg-cluster.sh) and stop it when they end; should ctest
# itself be stopped, the cluster is stopped and removed here.
trap 'scripts/pg-cluster.sh stop "$BUILD_DIR/tests/pg-cluster.info"' EXIT
(cd "$BUILD_DIR" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)")
