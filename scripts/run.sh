#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)" --target quintarel-cli
exec build/src/quintarel-cli --header --row-numbers \
    --xpath "//Item" \
    --column "Name=@Name" --column "Count=Count" --column "Price=Price" --column "Currency=Price/@currency" \
    --column "Title=Title" --column "SKU=@x:sku" \
    examples/catalog.xml
