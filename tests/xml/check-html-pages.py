"""Reads a table of small HTML pages, and real pages from tests/data/html, through the command line
and through an independent HTML parser (lxml.html), and fails on the first rows where the two differ.

The parser is handed the page as text, decoded in the encoding a browser would choose, written
beside each case by hand; so a wrong guess of ours shows as a difference too, even though that
parser is built on the same library as ours.

Usage: check-html-pages.py QUINTAREL_CLI DATA_FOLDER
"""

import gzip
import pathlib
import subprocess
import sys
import tempfile

import lxml.html

CYRILLIC = "<html><head><meta charset=\"windows-1251\"><title>Каталог</title></head><body><p>Привет, мир</p>"
ACCENTS = "<title>Menu</title><p>Café — 5 €</p><p>naïve</p>"

# (what, file name, its bytes or a fixture's name, the encoding a browser decides, options, rows, columns)
CASES = [
    ("unclosed tags", "unclosed.html", b"<p>one<p>two<br>three<ul><li>a<li>b</ul><p>four", "utf-8", [],
     "//p | //li", [".", "name()", "string(count(br))", "name(..)"]),
    ("an implied tbody", "table.htm", b"<table id=t><tr><td>a<td>b<tr><td>c</table>"
     b"<TABLE><THEAD><TR><TH>h</THEAD><TR><TD>x</TABLE>", "utf-8", [],
     "//table//tr", ["td[1]", "name(..)", "string(count(*))", "ancestor::table/@id"]),
    ("attributes without quotes", "links.HTML", b"<A HREF=a.html CLASS=x>A</A> <a href='b.html' class=\"y z\">B</a>"
     b"<input type=checkbox checked disabled=disabled>", "utf-8", [],
     "//a | //input", ["@href", "@class", "name()", "string(count(@*))", "name(@*[1])"]),
    ("&nbsp; and named entities", "entities.html", b"<p>a&nbsp;b &copy; &eacute;&mdash;&#8364;&#x41; AT&T &lt;x&gt;",
     "utf-8", [], "//p", [".", "string(string-length(.))"]),
    ("windows-1251 with a meta charset", "cyrillic.html", CYRILLIC.encode("cp1251"), "cp1251", [],
     "//p | //title", ["."]),
    ("a byte-order mark over a contradicting meta", "bom.html", b"\xef\xbb\xbf" + CYRILLIC.encode("utf-8"),
     "utf-8-sig", [], "//p", ["."]),
    ("UTF-8 without any declaration", "plain.html", ACCENTS.encode("utf-8"), "utf-8", [], "//p | //title", ["."]),
    ("windows-1252 without any declaration", "latin.html", ACCENTS.encode("cp1252"), "cp1252", [],
     "//p | //title", ["."]),
    ("a compressed page", "cyrillic.html.gz", gzip.compress(CYRILLIC.encode("cp1251")), "cp1251", [], "//p", ["."]),
    ("--html on a page of another name", "page.txt", b"<ul><li>a<br>b<li>c</ul>", "utf-8", ["--html"],
     "//li", [".", "string(count(br))"]),
    # Real pages: an XHTML page with its XML declaration and namespace read as HTML, and an HTML 4 page.
    ("a library's reference page", "libxslt-attributes.html", "libxslt-attributes.html", "cp1252", [],
     "//table//tr[td]", ["td[1]", "string(count(td))", "(.//a/@href)[1]"]),
    ("a library's usage example", "zlib_how.html", "zlib_how.html", "cp1252", [],
     "//a | //pre", ["@href", "substring(normalize-space(.), 1, 60)", "name()"]),
]


def cell_text(value):
    """A column's value as the command line writes it: a node's string value, the first of a set."""
    if isinstance(value, list):
        if not value:
            return ""
        value = value[0]
        return value.xpath("string()") if hasattr(value, "xpath") else str(value)
    if isinstance(value, bool):
        return "true" if value else "false"
    return str(value)


def tsv(text):
    return text.replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n").replace("\r", "\\r")


def expected_rows(content, encoding, rows, columns):
    if content[:2] == b"\x1f\x8b":
        content = gzip.decompress(content)
    # Handed over as UTF-8 and said to be so, the parser takes no <meta> or declaration for the encoding.
    text = content.decode(encoding, errors="replace").encode("utf-8")
    page = lxml.html.document_fromstring(text, parser=lxml.html.HTMLParser(encoding="utf-8")).getroottree()
    return ["\t".join(tsv(cell_text(row.xpath(column))) for column in columns) for row in page.xpath(rows)]


def our_rows(cli, path, options, rows, columns):
    arguments = [cli, "--format", "tsv", "--xpath", rows, *options]
    for number, column in enumerate(columns):
        arguments += ["--column", f"c{number}={column}"]
    done = subprocess.run(arguments + [str(path)], capture_output=True, check=False)
    if done.returncode != 0:
        return None, done.stderr.decode(errors="replace").strip()
    return done.stdout.decode(errors="replace").split("\n")[:-1], ""


def main():
    cli, data = sys.argv[1], pathlib.Path(sys.argv[2])
    failed = 0
    with tempfile.TemporaryDirectory() as work:
        for what, name, content, encoding, options, rows, columns in CASES:
            if isinstance(content, str):
                content = (data / content).read_bytes()
            path = pathlib.Path(work) / name
            path.write_bytes(content)
            expected = expected_rows(content, encoding, rows, columns)
            ours, error = our_rows(cli, path, options, rows, columns)
            if ours is None:
                print(f"{what}: the command line failed: {error}")
                failed += 1
            elif ours != expected:
                at = next((i for i, (a, b) in enumerate(zip(ours, expected)) if a != b), min(len(ours), len(expected)))
                print(f"{what} ({name}): {len(ours)} rows, lxml.html {len(expected)}; first difference at row {at + 1}:")
                print(f"  ours:      {ours[at] if at < len(ours) else '(none)'}")
                print(f"  lxml.html: {expected[at] if at < len(expected) else '(none)'}")
                failed += 1
            elif not expected:
                print(f"{what}: the query finds no rows, so it compares nothing")
                failed += 1
    if failed:
        return 1
    print(f"{len(CASES)} pages: the command line's rows agree with lxml.html's")
    return 0


if __name__ == "__main__":
    sys.exit(main())
