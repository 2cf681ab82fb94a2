<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1">
<context>
    <name>AboutDialog</name>
    <message>
        <source>О программе</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quintarel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>версия:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1.0.0.07</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>e-mail:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>support@example.com</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Сайт:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>www.example.com</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>© 2026 The Quintarel developers</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Закрыть</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ColumnDialog</name>
    <message>
        <source>Column</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Name:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Local xPath (may be empty):</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Examples:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Child/Name
@Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ExportDialog</name>
    <message>
        <source>Export</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rows</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Selected only</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File format</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Text</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CSV</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>UTF-8 byte-order mark</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Excel workbook (.xlsx)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>XML</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Options</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Include Headers</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Row numbers</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Columns</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No columns selected.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Warninig</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot create file &quot;%1&quot;. %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Text files (*.txt)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CSV files (*.csv)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Excel workbooks (*.xlsx)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>XML files (*.xml)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SQLite databases (*.sqlite)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SQLite database (*.sqlite)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FavoritesWindow</name>
    <message>
        <source>Favorites</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>№</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Local xPath</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Would you like to delete &quot;%s&quot;?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot write &quot;%1&quot;. %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Quintarel v1.0</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>QFrame#Panel1 { background: palette(base); }</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select Data from XML using xPath language. From files and clipboard.
A result is in a grid. Very visual and  useful.
Export the results to the file. Or copy the results to the clipboard.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show DEMO</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>XML</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add file ...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select all</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unselect all</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Invert</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>№</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Modified</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clipboard</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Query</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select (xPath):</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Examples:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>//Item/Count
//Item/@Name
//Items/Item[@Name=&quot;Item1&quot;]/Count</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Functions ...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>/ - root
// - any path
. - current node
[ ] - condition</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>@ - attribute
* - any name
.. - parent node
and, or, not()</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>xPath is case sensitive</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Result</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add Column</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit Column</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete Column</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Down</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Up</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show result</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add at least one column.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>color: red;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Favorites ...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Local xPath</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>XML Preview</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>[  ]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Would You like to delete selected items?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter query&apos;&apos;s name:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot write &quot;%1&quot;. %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>These files could not be added: they do not exist or cannot be read.

%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No XML files were found in:

%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Running the query</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sources: %1 of %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rows: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All files (*.*)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>XML files (*.xml)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Microsoft reports (*.rdl)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Check selected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Uncheck selected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Move the column down</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Move the column up</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add to favorites</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Favorites queries</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Next</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Prior</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Exit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export ...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reading: %p%</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Evaluating rows: %p%</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>&quot;%1&quot; could not be read: %2. The windows keep their own texts.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ResultWindow</name>
    <message>
        <source>Result</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Filter rows (Ctrl+F)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All columns</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Total: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>0</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Would You like to delete duplicates?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 of %2 sources were skipped</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Skipped sources</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reason</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete duplicates</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy ...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export ...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>quintarel::CodeView</name>
    <message>
        <source>Go to line</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Line number (1 to %1):</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>quintarel::ColumnSuggester</name>
    <message>
        <source>Suggest columns</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Join the repeated elements, separated by commas</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No source is checked.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;%1&quot; cannot be read: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The row expression selects nothing in &quot;%1&quot;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reading the rows of &quot;%1&quot; ...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The rows in &quot;%1&quot; have no attributes and no child elements with text.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Columns from the attributes and child elements of the first rows</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>quintarel::ExportDialog</name>
    <message>
        <source>Result</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>quintarel::FileListPage</name>
    <message>
        <source>HTML files (*.html;*.htm)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>quintarel::PreviewElementActions</name>
    <message>
        <source>&quot;Column from here&quot; needs a row expression made of names, such as //Item: choose &quot;Rows like this&quot; on a row first.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The row expression &quot;%1&quot; selects no element here.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rows like this</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Column from here</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy XPath</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>quintarel::RecentQueriesMenu</name>
    <message>
        <source>Clear recent queries</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>quintarel::RowCountLine</name>
    <message>
        <source>%1 rows in %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1 row in %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Counting rows in %1 ...</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>quintarel::XmlPreview</name>
    <message>
        <source>Cannot be checked: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot be shown: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Shows the first %1 MB of the XML this compressed file holds.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Decompressing ...</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
