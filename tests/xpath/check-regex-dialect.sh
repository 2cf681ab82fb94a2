#!/usr/bin/env bash
# Runs matches() and replace() over a table of patterns (regex-cases.xml beside this script) through
# the command line and through an independent XPath engine, and fails on the first cases where the
# two differ. A pattern either engine rejects counts as ERROR, whatever the words.
set -euo pipefail
cli=$1
cases=$(realpath "$(dirname "$0")/regex-cases.xml")
saxon=/usr/share/java/Saxon-HE.jar
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Cells as the command line's TSV writes them: backslash, TAB, LF and CR escaped.
cat > "$work/expected.xq" <<'XQUERY'
declare variable $cases as xs:string external;
declare function local:tsv($s as xs:string) as xs:string {
  replace(replace(replace(replace($s, '\\', '\\\\'), '&#9;', '\\t'), '&#10;', '\\n'), '&#13;', '\\r')
};
string-join(
  for $c at $n in doc($cases)/cases/case
  let $flags := string($c/@flags)
  return (
    concat($n, '&#9;matches&#9;', try { string(matches($c/@input, $c/@pattern, $flags)) } catch * { 'ERROR' }),
    concat($n, '&#9;replace&#9;',
           try { local:tsv(replace($c/@input, $c/@pattern, $c/@replacement, $flags)) } catch * { 'ERROR' })),
  '&#10;')
XQUERY
java -cp "$saxon" net.sf.saxon.Query -q:"$work/expected.xq" cases="file://$cases" '!method=text' \
    > "$work/expected.tsv" 2> "$work/saxon.err" || { head -5 "$work/saxon.err"; exit 1; }
echo >> "$work/expected.tsv"

count=$(grep -c '<case ' "$cases")
for ((n = 1; n <= count; n++)); do
    for function in matches replace; do
        if [ "$function" = matches ]; then
            column='matches(@input, @pattern, string(@flags))'
        else
            column='replace(@input, @pattern, @replacement, string(@flags))'
        fi
        value=$("$cli" --xpath "/cases/case[$n]" --column "v=$column" --format tsv "$cases" 2> /dev/null) || value=ERROR
        printf '%s\t%s\t%s\n' "$n" "$function" "$value"
    done
done > "$work/actual.tsv"

if ! cmp -s "$work/expected.tsv" "$work/actual.tsv"; then
    echo "matches()/replace() differ from the other engine (case number, function, value):"
    diff "$work/expected.tsv" "$work/actual.tsv" | grep '^[<>]' | head -12 | sed 's/^</  other engine:/; s/^>/  ours:        /'
    exit 1
fi
echo "$count patterns: matches() and replace() agree with the other engine"
