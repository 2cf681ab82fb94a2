#!/usr/bin/env bash
# Installs what is missing, builds everything with warnings as errors, runs the core's tests under
# AddressSanitizer and UndefinedBehaviorSanitizer, then runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUINTAREL_WERROR=ON
cmake --build build -j"$(nproc)"

# Only the core and its tests: a fault or undefined behaviour anywhere stops them and fails this.
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUINTAREL_WERROR=ON -DQUINTAREL_SANITIZE=address \
    -DQUINTAREL_BENCH=OFF
cmake --build build-asan -j"$(nproc)" --target core_tests
(cd build-asan/tests && LANG=C.UTF-8 LC_ALL=C.UTF-8 ./core_tests --gtest_brief=1)

cd build
LANG=C.UTF-8 ctest --output-on-failure -j"$(nproc)"
