#!/usr/bin/env bash
# Renders the program's pictures from their drawings in src/resources/svg: each at its own size
# and at twice that size (NAME@2x.png) for high-density screens. Run after changing a drawing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh" librsvg2-bin fonts-dejavu-core
for drawing in "$root"/src/resources/svg/*.svg; do
    name=$(basename "$drawing" .svg)
    rsvg-convert "$drawing" -o "$root/src/resources/$name.png"
    rsvg-convert --zoom 2 "$drawing" -o "$root/src/resources/$name@2x.png"
done
