#!/usr/bin/env bash
# The command line as a mapper: a list of sources split in parts, the parts run at once by GNU
# parallel, and the parts' output put together must hold exactly the rows of one run over the list.
set -euo pipefail
cli=$1
source "$(dirname "$0")/corpus.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

MakeCorpus "$work"

split -n l/4 "$work/list" "$work/part-"
# --keep-order: the parts' output in the parts' order, so the whole equals one run byte for byte.
parallel --keep-order -j 4 "$cli" "${corpus_query[@]}" --files-from {} ::: "$work"/part-* >"$work/parallel"
# And through standard input, as a mapper of an engine gets its share of the list.
parallel --keep-order -j 4 --pipe -N 7 "$cli" "${corpus_query[@]}" --files-from - <"$work/list" >"$work/piped"

ExpectOneRun "$cli" "$work" "$work/parallel" "the parts"
ExpectOneRun "$cli" "$work" "$work/piped" "the piped parts"
echo "the same in parallel"
