#!/usr/bin/env bash
# Times quintarel-cli against xmlstarlet on the same query over the generated corpora, checks that
# both print the same table, and prints wall time and peak memory (median of RUNS runs) and ratios.
set -euo pipefail
cd "$(dirname "$0")/.."

RUNS=${RUNS:-5}
OUT=bench/out
bash scripts/install-deps.sh
for tool in xmlstarlet /usr/bin/time xmllint; do
    command -v "$tool" >/dev/null || { apt-get install -y -qq xmlstarlet time libxml2-utils >/dev/null; break; }
done

cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DQUINTAREL_TESTS=OFF >/dev/null
cmake --build build-bench -j"$(nproc)" --target quintarel-cli quintarel-bench-corpus quintarel-bench-preview \
    quintarel-bench-completion quintarel-bench-result quintarel-bench-strings quintarel-bench-filter >/dev/null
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

# Prints "seconds kilobytes cpu-seconds": the median run by wall time with its peak memory, and the
# median CPU time (user + system) of the runs.
measure() {
    local samples=()
    for _ in $(seq "$RUNS"); do
        /usr/bin/time -o "$OUT/time.txt" -f '%e %M %U %S' "$@" >/dev/null 2>&1
        samples+=("$(tail -1 "$OUT/time.txt")")
    done
    local median=$(((RUNS + 1) / 2))
    local run cpu
    run=$(printf '%s\n' "${samples[@]}" | sort -n | sed -n "${median}p" | cut -d' ' -f1,2)
    cpu=$(printf '%s\n' "${samples[@]}" | awk '{ printf "%.3f\n", $3 + $4 }' | sort -n | sed -n "${median}p")
    echo "$run $cpu"
}

# Set by compare: the CPU seconds of our last measured command.
our_cpu=0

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
    local our_time our_memory their_time their_memory their_cpu
    read -r our_time our_memory our_cpu < <(measure "${ours[@]}" "$@")
    read -r their_time their_memory their_cpu < <(measure "${theirs[@]}" "$@")
    awk -v l="$label" -v ot="$our_time" -v om="$our_memory" -v oc="$our_cpu" -v tt="$their_time" \
        -v tm="$their_memory" -v tc="$their_cpu" -v rows="$(wc -l <"$OUT/ours.tsv")" 'BEGIN {
        printf "%s (%d rows)\n", l, rows
        printf "  quintarel-cli  %6.2f s  %8.1f MB  cpu %6.2f s\n", ot, om / 1024, oc
        printf "  xmlstarlet     %6.2f s  %8.1f MB  cpu %6.2f s\n", tt, tm / 1024, tc
        printf "  speed-up %.2fx, memory ratio (ours/theirs) %.2f\n", (ot > 0 ? tt / ot : 0), om / tm
    }'
}

# The CPU time libxml2 alone takes to parse the files (and free their trees), beside ours: what a
# run spends above it is its own. Cores running side by side each go slower on a virtual machine, so
# the parse alone is measured both ways: one process pinned to one core beside our run pinned so, and
# one process per core over a share of the files each beside our run on every core.
parse_floor() {
    local cores share floor_cpu pinned_cpu
    cores=$(nproc)
    share=$((($# + cores - 1) / cores))
    read -r _ _ pinned_cpu < <(measure taskset -c 0 "${ours[@]}" "$@")
    read -r _ _ floor_cpu < <(measure taskset -c 0 xmllint --noout "$@")
    awk -v oc="$pinned_cpu" -v fc="$floor_cpu" 'BEGIN {
        printf "  on one core: quintarel-cli cpu %6.2f s, xmllint --noout (the parse alone) cpu %6.2f s: %+.0f%%\n",
            oc, fc, (fc > 0 ? (oc / fc - 1) * 100 : 0)
    }'
    printf '%s\n' "$@" >"$OUT/files.txt"
    read -r _ _ floor_cpu < <(measure xargs -a "$OUT/files.txt" -P "$cores" -n "$share" xmllint --noout)
    awk -v oc="$our_cpu" -v fc="$floor_cpu" -v n="$cores" 'BEGIN {
        printf "  on %d cores: quintarel-cli cpu %6.2f s, xmllint --noout in %d processes cpu %6.2f s: %+.0f%%\n",
            n, oc, n, fc, (fc > 0 ? (oc / fc - 1) * 100 : 0)
    }'
}

# The rows of the last compare written as a SQLite database beside TSV: rows per second of each.
formats() {
    local rows tsv_time sqlite_time sqlite_memory
    rows=$(wc -l <"$OUT/ours.tsv")
    read -r tsv_time _ _ < <(measure "${ours[@]}" "$@")
    read -r sqlite_time sqlite_memory _ < <(measure "${ours[@]/#tsv/sqlite}" --output "$OUT/rows.sqlite" "$@")
    awk -v r="$rows" -v tt="$tsv_time" -v st="$sqlite_time" -v sm="$sqlite_memory" 'BEGIN {
        printf "  --format tsv     %6.2f s  %9.0f rows/s\n", tt, (tt > 0 ? r / tt : 0)
        printf "  --format sqlite  %6.2f s  %9.0f rows/s  %8.1f MB: %.2fx the time of tsv\n", st,
            (st > 0 ? r / st : 0), sm / 1024, (tt > 0 ? st / tt : 0)
    }'
}

# One big file read in parts on every core beside the same run pinned to one core, with where the
# processor time of a run goes: the scan and the merge each stay on one thread whatever the cores,
# the parse is shared among them, so they tell how far more cores would help.
split_scaling() {
    local pinned_time all_time all_memory
    read -r pinned_time _ _ < <(measure taskset -c 0 "${ours[@]}" "$@")
    read -r all_time all_memory _ < <(measure "${ours[@]}" "$@")
    QUINTAREL_PART_TIMES=1 "${ours[@]}" "$@" 2>"$OUT/parts.txt" >/dev/null
    awk -v pt="$pinned_time" -v at="$all_time" -v am="$all_memory" -v n="$(nproc)" '
        /^parts / { scan = $7; merge = $10; parse = $13 }
        END {
            total = scan + merge + parse
            printf "  pinned to one core %6.2f s, on %d cores %6.2f s  %8.1f MB: %.2fx\n", pt, n, at, am / 1024,
                (at > 0 ? pt / at : 0)
            printf "  processor time %.2f s: scan %.0f%%, merge %.0f%%, parse %.0f%%\n", total,
                (total > 0 ? scan / total * 100 : 0), (total > 0 ? merge / total * 100 : 0),
                (total > 0 ? parse / total * 100 : 0)
            for (cores = 8; cores <= 32; cores *= 4) {
                serial = scan + merge
                printf "  on %d cores at best %.2f s: the parse shared or the scan and the merge, whichever is longer\n",
                    cores, (parse / cores > serial ? parse / cores : serial)
            }
        }' "$OUT/parts.txt"
}

# A bzip2 file of many streams, as parallel compressors and the public dumps write it, decompressed
# on every core, beside the same run pinned to one core and xmlstarlet reading what bzcat gives it.
bzip2_streams() {
    local file=$1 pinned_time all_time all_memory their_time their_memory
    "${ours[@]}" "$file" >"$OUT/ours.tsv"
    bzcat "$file" | "${theirs[@]}" >"$OUT/theirs.tsv"
    cmp -s "$OUT/ours.tsv" "$OUT/theirs.tsv" || { echo "bzip2 streams: the tables differ" >&2; exit 1; }
    read -r pinned_time _ _ < <(measure taskset -c 0 "${ours[@]}" "$file")
    read -r all_time all_memory _ < <(measure "${ours[@]}" "$file")
    read -r their_time their_memory _ < <(measure sh -c 'bzcat "$0" | "$@"' "$file" "${theirs[@]}")
    awk -v pt="$pinned_time" -v at="$all_time" -v am="$all_memory" -v tt="$their_time" -v tm="$their_memory" \
        -v n="$(nproc)" -v mb="$(du -mL "$file" | cut -f1)" 'BEGIN {
        printf "one bzip2 file of %d MB in streams of 900 KB\n", mb
        printf "  quintarel-cli on %d cores %6.2f s  %8.1f MB, pinned to one core %6.2f s: %.2fx\n", n, at, am / 1024,
            pt, (at > 0 ? pt / at : 0)
        printf "  bzcat | xmlstarlet %6.2f s  %8.1f MB: speed-up %.2fx\n", tt, tm / 1024, (at > 0 ? tt / at : 0)
    }'
}

echo "cores: $(nproc), runs: $RUNS (median)"
compare "one file of $(du -mL "$OUT/big.xml" | cut -f1) MB" "$OUT/big.xml"
formats "$OUT/big.xml"
split_scaling "$OUT/big.xml"
[ -f "$OUT/big.xml.bz2" ] || split -b 900k --filter='bzip2 -c' "$OUT/big.xml" >"$OUT/big.xml.bz2"
bzip2_streams "$OUT/big.xml.bz2"
compare "$(ls "$OUT/many" | wc -l) files of about $(($(du -sk "$OUT/many" | cut -f1) / $(ls "$OUT/many" | wc -l))) KB" "$OUT"/many/*.xml
parse_floor "$OUT"/many/*.xml
compare "one file of $(du -mL "$OUT/huge.xml" | cut -f1) MB" "$OUT/huge.xml"
# A row predicate that looks only inside the row streams too.
ours=("${ours[@]/\/\/Item/\/\/Item[Count > 500]}")
theirs=("${theirs[@]/\/\/d:Item/\/\/d:Item[d:Count > 500]}")
compare "one file of $(du -mL "$OUT/big.xml" | cut -f1) MB, //Item[Count > 500]" "$OUT/big.xml"
# One that depends on the row's position cannot: the whole tree is built.
ours=("${ours[@]/\/\/Item\[Count > 500\]/\/\/Item[Count > 500][position() > 1]}")
theirs=("${theirs[@]/\/\/d:Item\[d:Count > 500\]/\/\/d:Item[d:Count > 500][position() > 1]}")
compare "one file of $(du -mL "$OUT/big.xml" | cut -f1) MB, a query that cannot stream" "$OUT/big.xml"
# Most of a map extract is attributes: its tree is built without those no column names, and without
# the node references of its ways, which no step names.
[ -f "$OUT/map.xml" ] || build-bench/bench/quintarel-bench-corpus map "$OUT/map.xml"
ours=(build-bench/src/quintarel-cli --format tsv --xpath "//node[tag/@k='amenity'][position() > 1]"
    --column "id=@id" --column "lat=@lat" --column "lon=@lon" --column "name=tag[@k='name']/@v")
theirs=(xmlstarlet sel -T -t -m "//node[tag/@k='amenity'][position() > 1]"
    -v "@id" -o $'\t' -v "@lat" -o $'\t' -v "@lon" -o $'\t' -v "tag[@k='name']/@v" -n)
compare "a map extract of $(du -mL "$OUT/map.xml" | cut -f1) MB, a query that cannot stream" "$OUT/map.xml"
# A position on the row's last step streams, counted per parent; last() holds one row per parent.
for position in 1 'last()'; do
    ours=(build-bench/src/quintarel-cli --format tsv --xpath "//Tags/Tag[$position]" --column "Tag=.")
    theirs=(xmlstarlet sel -T -N d=urn:bench:catalog -t -m "//d:Tags/d:Tag[$position]" -v "." -n)
    compare "one file of $(du -mL "$OUT/big.xml" | cut -f1) MB, //Tags/Tag[$position]" "$OUT/big.xml"
done
# A column that reads only the row's ancestors' tags streams: the reader keeps the open ancestors'
# names and attributes and lets the rest go.
ours=(build-bench/src/quintarel-cli --format tsv --xpath "//Item" --column "Parent=name(..)")
theirs=(xmlstarlet sel -T -N d=urn:bench:catalog -t -m "//d:Item" -v "name(..)" -n)
compare "one file of $(du -mL "$OUT/huge.xml" | cut -f1) MB, a column name(..)" "$OUT/huge.xml"

[ -f "$OUT/preview.xml" ] || QT_QPA_PLATFORM=offscreen build-bench/bench/quintarel-bench-preview --write 1024 "$OUT/preview.xml"
echo "preview of a $(du -mL "$OUT/preview.xml" | cut -f1) MB file with a line of 100 MB:"
QT_QPA_PLATFORM=offscreen build-bench/bench/quintarel-bench-preview "$OUT/preview.xml" 2>/dev/null | sed 's/^/  /'
echo "name completion:"
QT_QPA_PLATFORM=offscreen build-bench/bench/quintarel-bench-completion 2>/dev/null | sed 's/^/  /'
echo "result window:"
QT_QPA_PLATFORM=offscreen build-bench/bench/quintarel-bench-result "$OUT/rows.xml" 2>/dev/null | sed 's/^/  /'
echo "result filter:"
QT_QPA_PLATFORM=offscreen build-bench/bench/quintarel-bench-filter 2>/dev/null | sed 's/^/  /'
echo "strings file:"
QT_QPA_PLATFORM=offscreen build-bench/bench/quintarel-bench-strings 2>/dev/null | sed 's/^/  /'
