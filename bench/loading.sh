#!/usr/bin/env bash
# Times quintarel-cli on two loads past the ordinary: --huge on a 200 MB file holding one 150 MB
# text node, and a 500 MB corpus as multi-stream bzip2 (as parallel compressors and big dumps make
# it) against the same file uncompressed. Prints wall time and peak memory; deletes what it made.
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD=${BUILD:-build-bench}
OUT=bench/out/loading
bash scripts/install-deps.sh bzip2 time
# An existing build folder (BUILD=build) is used as it is configured.
[ -f "$BUILD/CMakeCache.txt" ] || cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DQUINTAREL_TESTS=OFF >/dev/null
cmake --build "$BUILD" -j"$(nproc)" --target quintarel-cli quintarel-bench-corpus >/dev/null
mkdir -p "$OUT"
trap 'rm -rf "$OUT"' EXIT
cli="$BUILD/src/quintarel-cli"

measure() {
    local label=$1
    shift
    /usr/bin/time -o "$OUT/time.txt" -f '%e %M' "$@" >"$OUT/rows.tsv"
    read -r seconds kilobytes <"$OUT/time.txt"
    printf '%-36s %8.2f s %8d MB  %s rows\n' "$label" "$seconds" $((kilobytes / 1024)) "$(wc -l <"$OUT/rows.tsv")"
}

# 150 MB of base64-like text in one node, then 50 MB of ordinary items.
{
    printf '<Catalog><Image>'
    head -c 150000000 /dev/zero | tr '\0' 'Q'
    printf '</Image>\n'
    # yes ends on the closed pipe.
    { yes '<Item Name="x"><Count>1</Count></Item>' || true; } | head -n 1300000
    printf '</Catalog>\n'
} >"$OUT/text-node.xml"
measure "--huge, one 150 MB text node" "$cli" --huge --format tsv --xpath /Catalog \
    --column "Length=string-length(Image)" --column "Items=count(Item)" "$OUT/text-node.xml"
rm -f "$OUT/text-node.xml"

# A corpus of about 500 MB, compressed as 8 MB pieces each its own bzip2 stream.
"$BUILD/bench/quintarel-bench-corpus" huge "$OUT/corpus.xml"
split -b 8M -d -a 4 "$OUT/corpus.xml" "$OUT/piece."
ls "$OUT"/piece.* | xargs -P "$(nproc)" -n 1 bzip2 -1
cat "$OUT"/piece.*.bz2 >"$OUT/corpus.xml.bz2"
rm -f "$OUT"/piece.*
echo "corpus: $(($(stat -c %s "$OUT/corpus.xml") / 1000000)) MB, bzip2: $(($(stat -c %s "$OUT/corpus.xml.bz2") / 1000000)) MB"
query=(--format tsv --xpath "//Item" --column "Name=@Name" --column "Count=Count")
measure "uncompressed" "$cli" "${query[@]}" "$OUT/corpus.xml"
measure "multi-stream bzip2" "$cli" "${query[@]}" "$OUT/corpus.xml.bz2"
