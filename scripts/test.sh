#!/usr/bin/env bash
# Installs what is missing, builds everything with warnings as errors, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUINTAREL_WERROR=ON
cmake --build build -j"$(nproc)"
cd build
LANG=C.UTF-8 ctest --output-on-failure -j"$(nproc)"
