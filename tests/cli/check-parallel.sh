#!/usr/bin/env bash
# The command line as a mapper: a list of sources split in parts, the parts run at once by GNU
# parallel, and the parts' output put together must hold exactly the rows of one run over the list.
set -euo pipefail
cli=$1

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for i in $(seq 1 40); do
    {
        echo "<Items>"
        for j in $(seq 1 25); do echo "  <Item Name=\"file $i item $j\" Size=\"$((i * j))\"/>"; done
        echo "</Items>"
    } >"$work/source-$i.xml"
done
gzip -k "$work/source-7.xml" && mv "$work/source-7.xml.gz" "$work/source-41.xml.gz"
ls "$work"/source-*.xml* >"$work/list"
query=(--xpath //Item --column Name=@Name --column Size=@Size --format json)

"$cli" "${query[@]}" --files-from "$work/list" >"$work/sequential"
split -n l/4 "$work/list" "$work/part-"
# --keep-order: the parts' output in the parts' order, so the whole equals one run byte for byte.
parallel --keep-order -j 4 "$cli" "${query[@]}" --files-from {} ::: "$work"/part-* >"$work/parallel"
# And through standard input, as a mapper of an engine gets its share of the list.
parallel --keep-order -j 4 --pipe -N 7 "$cli" "${query[@]}" --files-from - <"$work/list" >"$work/piped"

rows=$(wc -l <"$work/sequential")
[ "$rows" -eq $((41 * 25)) ] || { echo "FAIL: $rows rows in the sequential run" >&2; exit 1; }
cmp "$work/sequential" "$work/parallel" || { echo "FAIL: the parts do not add up to one run" >&2; exit 1; }
cmp "$work/sequential" "$work/piped" || { echo "FAIL: the piped parts do not add up to one run" >&2; exit 1; }
echo "$rows rows, the same in parallel"
