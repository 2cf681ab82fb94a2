# Sourced by the scripts that run the command line as a mapper over a list of sources.

# MakeCorpus DIR: writes 41 sources (one of them gzip) into DIR, their paths into DIR/list.
MakeCorpus() {
    local dir=$1 i j
    for i in $(seq 1 40); do
        {
            echo "<Items>"
            for j in $(seq 1 25); do echo "  <Item Name=\"file $i item $j\" Size=\"$((i * j))\"/>"; done
            echo "</Items>"
        } >"$dir/source-$i.xml"
    done
    gzip -k "$dir/source-7.xml" && mv "$dir/source-7.xml.gz" "$dir/source-41.xml.gz"
    ls "$dir"/source-*.xml* >"$dir/list"
}

# What every mapper runs.
corpus_query=(--xpath //Item --column Name=@Name --column Size=@Size --format json)

# ExpectOneRun CLI DIR FILE WHAT: fails, naming WHAT, unless FILE holds byte for byte what one run
# of CLI over DIR/list writes.
ExpectOneRun() {
    local cli=$1 dir=$2 file=$3 what=$4 rows
    "$cli" "${corpus_query[@]}" --files-from "$dir/list" >"$dir/sequential"
    rows=$(wc -l <"$dir/sequential")
    [ "$rows" -eq $((41 * 25)) ] || { echo "FAIL: $rows rows in the sequential run" >&2; return 1; }
    cmp "$dir/sequential" "$file" || { echo "FAIL: $what do not add up to one run" >&2; return 1; }
}
