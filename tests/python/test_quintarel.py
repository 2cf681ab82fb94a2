"""The Python module over the command line named by $QUINTAREL_CLI, under Debian's Python and pandas."""

import os
import tempfile
import unittest
import warnings

import pandas

import quintarel

ITEMS = """<Items>
  <Item Name="Tea" Code="007"><Note>a\tb\\c
d</Note></Item>
  <Item Name="Café ☕" Code=""><Note/></Item>
</Items>"""


class QuintarelModuleTest(unittest.TestCase):
    def setUp(self):
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        self.folder = folder.name
        self.items = self.write("items.xml", ITEMS)
        self.more = self.write("more.xml", '<Items><Item Name="-x"/></Items>')
        self.columns = {"Name": "@Name", "Code": "@Code", "Note": "Note"}

    def write(self, name, text):
        path = os.path.join(self.folder, name)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
        return path

    def test_read_gives_text_columns_in_order(self):
        frame = quintarel.read([self.items, self.more], rows="//Item", columns=self.columns)
        expected = pandas.DataFrame([["Tea", "007", "a\tb\\c\nd"], ["Café ☕", "", ""], ["-x", "", ""]],
                                    columns=["Name", "Code", "Note"], dtype=object)
        pandas.testing.assert_frame_equal(frame, expected)
        self.assertIsInstance(frame.index, pandas.RangeIndex)

    def test_iter_rows_gives_dicts_and_row_numbers(self):
        rows = list(quintarel.iter_rows(self.items, rows="//Item", columns={"Row": "@Name"}, row_numbers=True))
        self.assertEqual(rows, [{"Row": 1, "Row 2": "Tea"}, {"Row": 2, "Row 2": "Café ☕"}])

    def test_options_and_no_rows(self):
        listed = self.write("list.txt", self.items + "\n")
        frame = quintarel.read([], rows="//Nothing", columns=self.columns, files_from=listed)
        self.assertEqual(list(frame.columns), ["Name", "Code", "Note"])
        self.assertEqual(len(frame), 0)
        self.assertEqual(len(quintarel.read([], rows="//Item", columns=self.columns)), 0)
        names = [row["Name"] for row in quintarel.iter_rows(self.folder, rows="//Item", columns=self.columns,
                                                            recursive=True, include=["items.*", "more.*"])]
        self.assertEqual(names, ["Tea", "Café ☕", "-x"])

    def test_a_skipped_source_is_a_warning_and_the_rest_is_read(self):
        missing = os.path.join(self.folder, "missing.xml")
        with warnings.catch_warnings(record=True) as caught:
            warnings.simplefilter("always")
            frame = quintarel.read([missing, self.items], rows="//Item", columns=self.columns)
        self.assertEqual(len(frame), 2)
        self.assertEqual([w.category for w in caught], [quintarel.SkippedSourceWarning])
        self.assertIn("missing.xml", str(caught[0].message))

    def test_a_rejected_expression_raises_with_its_offset(self):
        with self.assertRaises(quintarel.QueryError) as raised:
            quintarel.read(self.items, rows="//Item[", columns=self.columns)
        self.assertIsNotNone(raised.exception.offset)
        self.assertTrue(raised.exception.message)
        with self.assertRaises(ValueError):
            quintarel.read(self.items, rows="//Item", columns=self.columns, no_such_option=True)

    def test_stopping_early_ends_the_command_line(self):
        paths = [self.items] * 200
        rows = quintarel.iter_rows(paths, rows="//Item", columns=self.columns)
        self.assertEqual(next(rows)["Name"], "Tea")
        rows.close()  # the command line is killed, not waited on to its end


if __name__ == "__main__":
    unittest.main()
