#!/usr/bin/env bash
# Times quintarel-cli against xmlstarlet on the same query over the generated corpora, checks that
# both print the same table, and prints wall time and peak memory (median of RUNS runs) and ratios.
set -euo pipefail
cd "$(dirname "$0")/.."

RUNS=${RUNS:-5}
OUT=bench/out
bash scripts/install-deps.sh
for tool in xmlstarlet /usr/bin/time; do
    command -v "$tool" >/dev/null || { apt-get install -y -qq xmlstarlet time >/dev/null; break; }
done

cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DQUINTAREL_TESTS=OFF >/dev/null
cmake --build build-bench -j"$(nproc)" --target quintarel-cli quintarel-bench-corpus quintarel-bench-preview \
    quintarel-bench-completion quintarel-bench-result quintarel-bench-strings >/dev/null
mkdir -p "$OUT"
[ -f "$OUT/big.xml" ] || build-bench/bench/quintarel-bench-corpus big "$OUT/big.xml"
[ -f "$OUT/huge.xml" ] || build-bench/bench/quintarel-bench-corpus huge "$OUT/huge.xml"
[ -d "$OUT/many" ] || build-bench/bench/quintarel-bench-corpus many "$OUT/many"

ours=(build-bench/src/quintarel-cli --format tsv --xpath "//Item"
    --column "Name=@Name" --column "Count=Count" --column "Currency=Price/@currency"
    --column "Title=Title" --column "Tag2=Tags/Tag[2]")
theirs=(xmlstarlet sel -T -N d=urn:bench:catalog -t -m "//d:Item"
    -v "@Name" -o $'\t' -v "d:Count" -o $'\t' -v "d:Price/@currency" -o $'\t'
    -v "d:Title" -o $'\t' -v "d:Tags/d:Tag[2]" -n)

# Prints "seconds kilobytes" of the median run (by time) of the command.
measure() {
    local samples=()
    for _ in $(seq "$RUNS"); do
        /usr/bin/time -o "$OUT/time.txt" -f '%e %M' "$@" >/dev/null 2>&1
        samples+=("$(tail -1 "$OUT/time.txt")")
    done
    printf '%s\n' "${samples[@]}" | sort -n | sed -n "$(((RUNS + 1) / 2))p"
}

compare() {
    local label=$1
    shift
    "${ours[@]}" "$@" >"$OUT/ours.tsv"
    "${theirs[@]}" "$@" >"$OUT/theirs.tsv"
    if ! cmp -s "$OUT/ours.tsv" "$OUT/theirs.tsv"; then
        echo "$label: the tables differ" >&2
        diff "$OUT/ours.tsv" "$OUT/theirs.tsv" | head -5 >&2
        exit 1
    fi
    read -r our_time our_memory < <(measure "${ours[@]}" "$@")
    read -r their_time their_memory < <(measure "${theirs[@]}" "$@")
    awk -v l="$label" -v ot="$our_time" -v om="$our_memory" -v tt="$their_time" -v tm="$their_memory" \
        -v rows="$(wc -l <"$OUT/ours.tsv")" 'BEGIN {
        printf "%s (%d rows)\n", l, rows
        printf "  quintarel-cli  %6.2f s  %8.1f MB\n", ot, om / 1024
        printf "  xmlstarlet     %6.2f s  %8.1f MB\n", tt, tm / 1024
        printf "  speed-up %.2fx, memory ratio (ours/theirs) %.2f\n", (ot > 0 ? tt / ot : 0), om / tm
    }'
}

echo "cores: $(nproc), runs: $RUNS (median)"
compare "one file of $(du -m "$OUT/big.xml" | cut -f1) MB" "$OUT/big.xml"
compare "$(ls "$OUT/many" | wc -l) files of about $(($(du -sk "$OUT/many" | cut -f1) / $(ls "$OUT/many" | wc -l))) KB" "$OUT"/many/*.xml
compare "one file of $(du -m "$OUT/huge.xml" | cut -f1) MB" "$OUT/huge.xml"
# A row predicate that looks only inside the row streams too.
ours=("${ours[@]/\/\/Item/\/\/Item[Count > 500]}")
theirs=("${theirs[@]/\/\/d:Item/\/\/d:Item[d:Count > 500]}")
compare "one file of $(du -m "$OUT/big.xml" | cut -f1) MB, //Item[Count > 500]" "$OUT/big.xml"
# One that depends on the row's position cannot: the whole tree is built.
ours=("${ours[@]/\/\/Item\[Count > 500\]/\/\/Item[Count > 500][position() > 1]}")
theirs=("${theirs[@]/\/\/d:Item\[d:Count > 500\]/\/\/d:Item[d:Count > 500][position() > 1]}")
compare "one file of $(du -m "$OUT/big.xml" | cut -f1) MB, a query that cannot stream" "$OUT/big.xml"

[ -f "$OUT/preview.xml" ] || QT_QPA_PLATFORM=offscreen build-bench/bench/quintarel-bench-preview --write 1024 "$OUT/preview.xml"
echo "preview of a $(du -m "$OUT/preview.xml" | cut -f1) MB file with a line of 100 MB:"
QT_QPA_PLATFORM=offscreen build-bench/bench/quintarel-bench-preview "$OUT/preview.xml" 2>/dev/null | sed 's/^/  /'
echo "name completion:"
QT_QPA_PLATFORM=offscreen build-bench/bench/quintarel-bench-completion 2>/dev/null | sed 's/^/  /'
echo "result window:"
QT_QPA_PLATFORM=offscreen build-bench/bench/quintarel-bench-result "$OUT/rows.xml" 2>/dev/null | sed 's/^/  /'
echo "strings file:"
QT_QPA_PLATFORM=offscreen build-bench/bench/quintarel-bench-strings 2>/dev/null | sed 's/^/  /'
