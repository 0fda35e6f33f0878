#!/usr/bin/env bash
# Installs what is missing (Debian 12) plus clang, builds Tallyvane with the
# address and undefined-behaviour sanitizers (float-to-integer overflow
# included) into build-asan/, and runs every test there.  Any report of the
# sanitizers fails the test that caused it.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
TALLYVANE_PACKAGES+=(clang)
ensure_packages

BUILD_DIR=${BUILD_DIR:-build-asan}
flags="-fsanitize=address,undefined -fsanitize=float-cast-overflow -fno-sanitize-recover=undefined,float-cast-overflow"
flags+=" -fno-omit-frame-pointer -g"
CC=clang CXX=clang++ cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALLYVANE_BUILD_BENCH=OFF \
    -DTALLYVANE_TEST_TIMEOUT=1800 \
    -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build "$BUILD_DIR" -j"$(nproc)"

export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
cd "$BUILD_DIR"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)" "$@"
