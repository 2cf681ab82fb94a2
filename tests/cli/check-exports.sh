#!/usr/bin/env bash
# Writes one table through the command line as JSON Lines, XML, CSV, an xlsx workbook and a SQLite
# database and reads each back with a reader of its own (Python's json, xml.etree, csv and sqlite3,
# and openpyxl), so that what other programs see is checked, not only our bytes.
set -euo pipefail
cli=$1

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

long=$(head -c 40000 /dev/zero | tr '\0' 'x')
cat >"$work/items.xml" <<XML
<Items>
  <Item Name="Tea, &quot;green&quot;" Price="12" Code="007"><Note>line one
line two&#13;&#9;tab</Note></Item>
  <Item Name="Café ☕" Price="-3.5" Code="1e5"><Note>&lt;b&gt; &amp; ]]&gt;</Note></Item>
  <Item Name="Long" Price="123456789012345678" Code="0"><Note>$long</Note></Item>
</Items>
XML
query=(--xpath //Item --column Name=@Name --column Price=@Price --column Code=@Code --column Note=Note)

"$cli" "${query[@]}" --format json --row-numbers "$work/items.xml" >"$work/rows.jsonl"
"$cli" "${query[@]}" --format xml "$work/items.xml" >"$work/rows.xml"
"$cli" "${query[@]}" --format csv --bom --header "$work/items.xml" >"$work/rows.csv"
"$cli" "${query[@]}" --format xlsx --header --output "$work/rows.xlsx" "$work/items.xml"
# Names SQL cannot take as they are: a quote, spaces, and one that differs from "Row" only in case.
"$cli" "${query[@]}" --column 'row=@Code' --format sqlite --row-numbers --table 'Items "2026"' \
    --output "$work/rows.sqlite" "$work/items.xml"

# The system's Python, where the Debian package puts openpyxl (not one a user put first on PATH).
/usr/bin/python3 - "$work" "$long" <<'PY'
import csv, json, re, sqlite3, sys
import xml.etree.ElementTree as ElementTree
import openpyxl

work, long = sys.argv[1], sys.argv[2]
names = ["Name", "Price", "Code", "Note"]
rows = [
    ["Tea, \"green\"", "12", "007", "line one\nline two\r\ttab"],
    ["Café ☕", "-3.5", "1e5", "<b> & ]]>"],
    ["Long", "123456789012345678", "0", long],
]

def check(what, got, expected):
    if got != expected:
        sys.exit(f"FAIL {what}: got {got!r:.200}, expected {expected!r:.200}")

with open(f"{work}/rows.jsonl", encoding="utf-8") as f:
    objects = [json.loads(line) for line in f]
check("json", objects, [dict([("Row", i + 1)] + list(zip(names, row))) for i, row in enumerate(rows)])
check("json key order", [list(o) for o in objects], [["Row"] + names] * len(rows))

table = ElementTree.parse(f"{work}/rows.xml").getroot()
check("xml", [[(c.get("column"), c.text or "") for c in r] for r in table.findall("row")],
      [list(zip(names, row)) for row in rows])

with open(f"{work}/rows.csv", encoding="utf-8-sig", newline="") as f:
    check("csv", list(csv.reader(f)), [names] + rows)
with open(f"{work}/rows.csv", "rb") as f:
    check("csv byte-order mark", f.read(3), b"\xef\xbb\xbf")

# A control character in a workbook's text is written _xHHHH_, as spreadsheet programs read it
# back; openpyxl leaves that to its caller.
def unescaped(value):
    return re.sub(r"_x([0-9A-F]{4})_", lambda m: chr(int(m.group(1), 16)), value) if isinstance(value, str) else value

sheet = openpyxl.load_workbook(f"{work}/rows.xlsx").active
cells = [[unescaped(c.value) for c in r] for r in sheet.iter_rows()]
# Plain decimals become numbers; everything else, and numbers past 15 digits, stays text; a cell
# longer than a worksheet allows is cut to its 32,767 characters.
check("xlsx", cells, [
    names,
    ["Tea, \"green\"", 12, "007", "line one\nline two\r\ttab"],
    ["Café ☕", -3.5, "1e5", "<b> & ]]>"],
    ["Long", "123456789012345678", 0, long[:32767]],
])

database = sqlite3.connect(f"{work}/rows.sqlite")
table = '"Items ""2026"""'
check("sqlite columns", [(c[1], c[2]) for c in database.execute(f"PRAGMA table_info({table})")],
      [("Row", "INTEGER")] + [(name, "TEXT") for name in names + ["row 2"]])
check("sqlite rows", database.execute(f"SELECT * FROM {table} ORDER BY rowid").fetchall(),
      [tuple([i + 1] + row + [row[2]]) for i, row in enumerate(rows)])
PY
echo "exports read back"
