#!/usr/bin/env bash
# Renders the application icon's PNG sizes from its SVG; run after changing the SVG and commit both.
set -euo pipefail
cd "$(dirname "$0")/../linux"

id=io.github.quintarel.Quintarel
for size in 16 24 32 48 64 128 256; do
    rsvg-convert -w "$size" -h "$size" "$id.svg" -o "icons/$id-$size.png"
done
