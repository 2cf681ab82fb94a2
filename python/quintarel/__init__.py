"""XPath queries over XML files from Python, run by the installed ``quintarel-cli``.

    import quintarel
    frame = quintarel.read(["catalog.xml"], rows="//Item",
                           columns={"Name": "@Name", "Price": "Price"})

``read`` gives a pandas DataFrame, ``iter_rows`` the same rows as dicts without pandas, each row as
soon as the command line has written it. A source the command line skips (missing, not
well-formed) is a ``SkippedSourceWarning`` with its reason, and the other sources' rows still come;
an expression the command line rejects raises ``QueryError`` with its message and offset.

Further keyword options are the command line's own, with ``_`` for ``-``: ``True`` for a switch
(``recursive=True`` is ``--recursive``), a text for an option with a value
(``files_from="list.txt"``), a list for one given more than once (``include=["*.xml", "*.gz"]``).
``cli=PATH`` runs another command line than ``$QUINTAREL_CLI`` or the one on ``PATH``.
"""

import os
import re
import shutil
import subprocess
import tempfile
import warnings

__all__ = ["read", "iter_rows", "QueryError", "SkippedSourceWarning"]

# What the command line's exit codes mean here.
_EXIT_SKIPPED = 4
_EXIT_REJECTED = 3
_EXIT_USAGE = 2


class QueryError(Exception):
    """The row expression or a column was rejected; ``offset`` is where in it, when known."""

    def __init__(self, message, offset=None):
        super().__init__(message)
        self.message = message
        self.offset = offset


class SkippedSourceWarning(UserWarning):
    """A source was not read; the words say which and why."""


def _cli(options):
    cli = options.pop("cli", None) or os.environ.get("QUINTAREL_CLI") or shutil.which("quintarel-cli")
    if not cli:
        raise FileNotFoundError("quintarel-cli is not installed (or give cli=PATH)")
    return cli


def _arguments(paths, rows, columns, options):
    arguments = ["--xpath", rows]
    for name, xpath in columns.items():
        arguments += ["--column", f"{name}={xpath}"]
    for key, value in options.items():
        option = "--" + key.replace("_", "-")
        values = value if isinstance(value, (list, tuple)) else [value]
        for one in values:
            if one is True:
                arguments.append(option)
            elif one not in (False, None):
                arguments += [option, os.fspath(one) if isinstance(one, os.PathLike) else str(one)]
    # After "--" every path is a source, even one that starts with "-".
    return arguments + ["--format", "tsv", "--header", "--"] + [os.fspath(path) for path in paths]


_ESCAPES = {"t": "\t", "n": "\n", "r": "\r", "\\": "\\"}


def _fields(line):
    """The cells of one TSV line as the command line escapes them."""
    return [re.sub(r"\\(.)", lambda m: _ESCAPES.get(m.group(1), m.group(0)), field)
            for field in line.rstrip("\n").split("\t")]


def _unique(names):
    """Names as keys of one dict: a name that repeats an earlier one gets " 2", " 3", ..."""
    taken, unique = set(), []
    for name in names:
        candidate, suffix = name, 2
        while candidate in taken:
            candidate, suffix = f"{name} {suffix}", suffix + 1
        taken.add(candidate)
        unique.append(candidate)
    return unique


def _raise_for(code, errors):
    for line in errors:
        if line.startswith("skipped "):
            warnings.warn(line[len("skipped "):], SkippedSourceWarning, stacklevel=4)
    if code in (0, _EXIT_SKIPPED):
        return
    said = [line for line in errors if not line.startswith("skipped ")]
    message = said[0].removeprefix("quintarel-cli: ") if said else f"quintarel-cli ended with code {code}"
    if code == _EXIT_REJECTED:
        found = re.search(r" \(offset (\d+)\)$", message)
        raise QueryError(message[:found.start()] if found else message, int(found.group(1)) if found else None)
    if code == _EXIT_USAGE:
        raise ValueError(message)
    raise RuntimeError(message)


def _run(paths, rows, columns, options):
    """Yields the header's names, then each row's cells, as the command line writes them."""
    options = dict(options)
    if isinstance(paths, (str, os.PathLike)):
        paths = [paths]
    if not paths and not options.get("files_from"):
        # No source, no rows: as a share of a pool's work can be.
        yield (["Row"] if options.get("row_numbers") else []) + list(columns)
        return
    command = [_cli(options)] + _arguments(paths, rows, columns, options)
    # Standard error goes to a file: a pipe left unread would stop the command line once it fills.
    with tempfile.TemporaryFile(mode="w+", encoding="utf-8", errors="replace") as errors:
        process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=errors, stdin=subprocess.DEVNULL,
                                   encoding="utf-8", errors="replace")
        finished = False
        try:
            header = process.stdout.readline()
            if header:
                yield _fields(header)
            for line in process.stdout:
                yield _fields(line)
            finished = True
        finally:
            if not finished:
                process.kill()
            process.stdout.close()
            code = process.wait()
        errors.seek(0)
        _raise_for(code, errors.read().splitlines())


def iter_rows(paths, rows, columns, **options):
    """Yields one dict a row, its keys the column names in order ("Row" first, an int, with
    row_numbers=True), its values the cells' text."""
    row_numbers = bool(options.get("row_numbers"))
    names = None
    for fields in _run(paths, rows, columns, options):
        if names is None:
            names = _unique(fields)
            continue
        if row_numbers:
            fields[0] = int(fields[0])
        yield dict(zip(names, fields))


def read(paths, rows, columns, **options):
    """A pandas DataFrame of the rows: the columns in order, every cell text ("Row" first, an int,
    with row_numbers=True), the index 0..n-1."""
    import pandas

    row_numbers = bool(options.get("row_numbers"))
    lines = _run(paths, rows, columns, options)
    header = next(lines, None) or (["Row"] if row_numbers else []) + list(columns)
    frame = pandas.DataFrame(list(lines), columns=_unique(header), dtype=object)
    if row_numbers:
        frame[frame.columns[0]] = frame[frame.columns[0]].astype("int64")
    return frame
