/*
 * Drives the result window and its export dialog with simulated clicks and keys, then checks the
 * rows shown, the clipboard and the files written. Each test first calls showRows(), which turns
 * short strings into an XML file, runs a real query over it and hands the table to the window.
 * Tests of copying and exporting go on through inExportDialog(), which acts inside the modal
 * dialog. Message box answers and save file names are queued, so they must be set before the click
 * that asks for them. What a test selects, sorts, filters or picks in the dialog carries over to
 * its later steps, so the order of steps matters.
 */
#include "app/WindowFixture.h"
#include "ui/Dialogs.h"
#include "ui/MessageBoxes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>

#include <functional>

using quintarel::ui::Dialogs;
using quintarel::ui::MessageBoxes;

class ResultWindowTest : public QObject, public quintarel::test::WindowFixture {
    Q_OBJECT

private:
    quintarel::ResultWindow* result() const { return windows_->resultWindow.get(); }
    quintarel::ExportDialog* exporter() const { return windows_->exportDialog.get(); }
    QTableView* grid() const { return result()->findChild<QTableView*>("lvResult"); }
    // findChild() matches the object name and the type and gives null when nothing fits. Callers
    // use the pointer at once, so these strings must change together with the widgets' object
    // names.
    template <typename T> T* inResult(const char* name) const { return result()->findChild<T*>(name); }
    template <typename T> T* inExport(const char* name) const { return exporter()->findChild<T*>(name); }

    // Runs //r over a document of rows (cells separated by '|') and shows the result window.
    void showRows(const QStringList& rows, const std::vector<std::string>& extraFiles = {}) {
        // "b|1" becomes <r><c>b</c><c>1</c></r>, so A is "b" and B is "1". Cell text goes in as
        // raw XML: a "<" has to be written as &lt; by the caller, and a cell cannot hold '|'. An
        // empty list gives a document without any r element, hence a result without rows.
        QString xml = "<t>";
        for (const QString& row : rows) {
            xml += "<r>";
            for (const QString& cell : row.split('|'))
                xml += "<c>" + cell + "</c>";
            xml += "</r>";
        }
        xml += "</t>";
        quintarel::Query query;
        query.rowExpression = "//r";
        query.columns = {{"A", "c[1]"}, {"B", "c[2]"}};
        // The same file name is used at every call, so a second showing in one test replaces the
        // rows of the first.
        query.files = {{folder_->write("rows.xml", xml.toStdString()).string(), true}};
        for (const std::string& path : extraFiles)
            query.files.push_back({path, true});
        quintarel::ResultTable table;
        const quintarel::RunReport report = quintarel::RunQuery(query, table);
        // The error stands for the run as a whole. A missing or malformed extra file does not set
        // it; such files are counted as skipped and the other rows still arrive.
        QVERIFY(!report.error);
        result()->adopt(std::move(table), report);
        result()->show();
        // Header clicks and size checks depend on a laid-out window, so wait until it is on
        // screen.
        QVERIFY(QTest::qWaitForWindowExposed(result()));
    }
    // Reads the grid's model, so the rows come in display order and without those the filter
    // hides. The row's number is the first cell: the first of the rows given to showRows(), "b|1",
    // reads "1,b,1".
    QStringList shownRows() const {
        QStringList rows;
        auto* model = grid()->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < model->columnCount(); ++column)
                cells << model->index(row, column).data().toString();
            rows << cells.join(",");
        }
        return rows;
    }
    // Section 0 is the number column, 1 is A and 2 is B. The click lands 10 pixels inside the
    // section because its very edge is where a drag resizes the column.
    void clickHeader(int section) {
        QHeaderView* header = grid()->horizontalHeader();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(section) + 10, header->height() / 2));
    }
    // Takes positions as displayed, counted from 0, not row numbers: after a sort or under a
    // filter the same position is another row. The old selection is dropped first, then each row
    // is added whole, as isRowSelected() in selectedRows() needs every cell of the row selected.
    void selectRows(std::initializer_list<int> rows) {
        grid()->clearSelection();
        for (int row : rows)
            grid()->selectionModel()->select(grid()->model()->index(row, 0),
                                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // Gives the selected rows in display order, whatever order they were selected in, in the form
    // of shownRows().
    QStringList selectedRows() const {
        QStringList rows;
        for (int row = 0; row < grid()->model()->rowCount(); ++row)
            if (grid()->selectionModel()->isRowSelected(row))
                rows << shownRows()[row];
        return rows;
    }
    QString clipboard() const { return QGuiApplication::clipboard()->text(); }
    // Gives the application's font this size; 0 keeps it as it is.
    static void SetFontPixels(int pixels) {
        // Does not undo a size set earlier, so a loop over sizes has to begin with 0. The font is
        // changed for the whole application, and the callers put it back with a scope guard.
        if (pixels == 0)
            return;
        QFont large = QApplication::font();
        large.setPixelSize(pixels);
        QApplication::setFont(large);
    }
    // Opens the export dialog from its button and runs `act` in it; the dialog is closed afterwards.
    void inExportDialog(const char* button, const std::function<void()>& act) {
        // The click and the act are handed over together, because the act has to run while the
        // dialog opened by the click is still modal. Code placed after this call sees the dialog
        // closed.
        QVERIFY(WhileModal(exporter(), act, [&] { QTest::mouseClick(inResult<QPushButton>(button), Qt::LeftButton); }));
    }
    // Clicks a radio button on its circle: a click beside a short caption misses the button.
    static void choose(QRadioButton* button) {
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
    }
    // Follows the order of the list: "№" first, then A and B, so {true, false, true} leaves A out.
    // Items beyond the given ticks keep their state; there must not be more ticks than items,
    // since topLevelItem() gives null past the end.
    void tickColumns(std::initializer_list<bool> ticks) {
        auto* columns = inExport<QTreeWidget>("lvColumns");
        int i = 0;
        for (bool tick : ticks)
            columns->topLevelItem(i++)->setCheckState(0, tick ? Qt::Checked : Qt::Unchecked);
    }

    // The rows of an XML export as the query run reads them back, cells joined by ','.
    QStringList xmlRows(const QString& path) const {
        // The expressions spell out the layout the export must have: a table element with row
        // children, whose cell elements name their column in an attribute. If the run fails, the
        // returned "not read" makes the caller's comparison fail with a telling text.
        quintarel::Query query;
        query.rowExpression = "/table/row";
        query.columns = {{"A", "cell[@column='A']"}, {"B", "cell[@column='B']"}};
        query.files = {{path.toStdString(), true}};
        quintarel::ResultTable table;
        if (quintarel::RunQuery(query, table).error)
            return {"not read"};
        QStringList rows;
        for (std::size_t row = 0; row < table.rowCount(); ++row)
            rows << QString::fromStdString(std::string(table.cell(row, 0)) + "," + std::string(table.cell(row, 1)));
        return rows;
    }
    // The cells of a workbook's first sheet as a spreadsheet reader sees them, with each value's type.
    static QStringList workbookRows(const QString& path) {
        // An outside reader checks the file, not the code that wrote it. The type name before each
        // value tells text from numbers: a cell 007 kept as text prints "str:007", a numeric 12
        // prints "int:12".
        QProcess python;
        python.start("/usr/bin/python3",
                     {"-c",
                      "import sys, openpyxl\n"
                      "for row in openpyxl.load_workbook(sys.argv[1]).active.iter_rows(values_only=True):\n"
                      "    print(','.join(f'{type(v).__name__}:{v}' for v in row))",
                      path});
        // Also taken when Python cannot be started, as waitForFinished() then gives false. An
        // error such as a missing openpyxl lands in the returned text, so the failed comparison
        // shows it.
        if (!python.waitForFinished(60000) || python.exitCode() != 0)
            return {"not read: " + QString::fromUtf8(python.readAllStandardError())};
        return QString::fromUtf8(python.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    }
    // Saves all rows with a header in the format of the radio button; the file's path.
    QString exportAs(const char* format, const QString& fileName) {
        const QString target = QString::fromStdString((folder_->path() / fileName.toStdString()).string());
        // The name must be queued before OK is clicked, since that click asks for it. The format
        // and the header box stay as set here when the dialog is opened again in the same test.
        inExportDialog("btnExport", [&] {
            choose(inExport<QRadioButton>(format));
            inExport<QCheckBox>("cbIncludeHeaders")->setChecked(true);
            Dialogs::setNextSaveFileName(target);
            QTest::mouseClick(inExport<QPushButton>("btnOK"), Qt::LeftButton);
            // The dialog closes only after a successful save; it stays open when the save dialog
            // is cancelled or the file cannot be created.
            QVERIFY(!exporter()->isVisible());
        });
        return target;
    }

private slots:
    // Qt Test runs init() before and cleanup() after every test slot; neither counts as a test
    // itself.
    void init() { openWindows(); }
    void cleanup() {
        result()->hide();
        closeWindows();
    }

    void headerClicksSortAndFlip() {
        showRows({"b|1", "A|2", "a|3", "B|4", "100|5", "20|6"});
        QCOMPARE(inResult<QLabel>("lblTotal")->text(), QString("6"));
        // The first click on a header sorts ascending, the next one on the same header descending:
        // number 1 leads, then number 6.
        clickHeader(0);
        QCOMPARE(shownRows().first(), QString("1,b,1"));
        clickHeader(0);
        QCOMPARE(shownRows().first(), QString("6,20,6"));
        // Cells compare as text, so "100" comes before "20", and both before the letters.
        clickHeader(1);
        // Rows equal without regard to case keep the order they had (here: descending by number).
        QCOMPARE(shownRows(), QStringList({"5,100,5", "6,20,6", "3,a,3", "2,A,2", "4,B,4", "1,b,1"}));
        // Descending is a sort of its own, not the ascending list turned round: B (row 4) stood
        // before b (row 1) and still does. A plain reversal would have put "1,b,1" first.
        clickHeader(1);
        QCOMPARE(shownRows().first(), QString("4,B,4"));
        clickHeader(0);
        QCOMPARE(shownRows().first(), QString("1,b,1"));
        clickHeader(1);
        clickHeader(0); // another column in between: ascending again, not the reverse of the last time
        QCOMPARE(shownRows().first(), QString("1,b,1"));
    }

    void ctrlCCopiesTheSelectedOrAllRows() {
        showRows({"a|1", "b|2", "c|3", "d|4", "e|5"});
        // With nothing selected the shortcut copies every row. The number column is left out of
        // the text.
        QTest::keyClick(grid(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(clipboard(), QString("a\t1\t\r\nb\t2\t\r\nc\t3\t\r\nd\t4\t\r\ne\t5\t\r\n"));
        selectRows({1, 4});
        // Shift held down as well does not stop the copy, and now only the rows at positions 1 and
        // 4 are taken.
        QTest::keyClick(grid(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(clipboard(), QString("b\t2\t\r\ne\t5\t\r\n"));
        clickHeader(1);
        clickHeader(1); // descending: display order is what is copied
        // After the descending sort on A, positions 0 and 1 are e and d, the last two rows of the
        // source.
        selectRows({0, 1});
        // The key goes to a button here: the copy works from other widgets of the window too, not
        // just from the grid.
        QTest::keyClick(inResult<QPushButton>("btnClose"), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(clipboard(), QString("e\t5\t\r\nd\t4\t\r\n"));
    }

    void sortAndDuplicatesKeepTheSelection() {
        showRows({"c|1", "a|2", "b|3", "a|2", "d|4"});
        // Selects c, which is row 1, and the second "a|2", which is row 4.
        selectRows({0, 3});
        // Taken before the sort and compared after it, to show that sorting does not reach into a
        // grid handed out earlier.
        const quintarel::ResultGrid before = result()->grid(); // what an export would hold
        clickHeader(1);
        // The selection follows the rows, not the positions. Sorted by A the rows are 2, 4, 3, 1,
        // 5, so the selected rows 1 and 4 now stand at positions 3 and 1.
        QCOMPARE(selectedRows(), QStringList({"4,a,2", "1,c,1"}));
        QTest::keyClick(grid(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(clipboard(), QString("a\t2\t\r\nc\t1\t\r\n"));
        QVERIFY(grid()->horizontalHeader()->isSortIndicatorShown());
        // A snapshot keeps the rows as they were when it was taken.
        QCOMPARE(before.table->cell(0, 0), std::string_view("c"));
        QCOMPARE(before.table->rowCount(), std::size_t(5));
        // The flags are in the order of the snapshot's own rows: c at 0 and the second a at 3, as
        // before the sort.
        QCOMPARE(before.selected, std::vector<bool>({true, false, false, true, false}));

        // The selected "a|2" goes as a duplicate; the one that stays takes its place in the selection.
        MessageBoxes::setNextAnswer(QMessageBox::Ok);
        QTest::mouseClick(inResult<QPushButton>("btnDeleteDuplicates"), Qt::LeftButton);
        // Without a filter the rows that stay are numbered anew in the order shown: c was row 1
        // and is now 3.
        QCOMPARE(shownRows(), QStringList({"1,a,2", "2,b,3", "3,c,1", "4,d,4"}));
        QCOMPARE(selectedRows(), QStringList({"1,a,2", "3,c,1"}));
        // The sorted order has become the table's own order, so no header is marked as sorted any
        // more.
        QVERIFY(!grid()->horizontalHeader()->isSortIndicatorShown());
        QTest::keyClick(grid(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(clipboard(), QString("a\t2\t\r\nc\t1\t\r\n"));
    }

    void ctrlCIsTheKeyInCsPlaceUnderAnyLayout() {
        showRows({"a|1", "b|2"});
        auto press = [&](int key, const QString& text) {
            // A known text first: if the key does nothing, "old" is still there afterwards, which
            // an empty or earlier clipboard would not tell.
            QGuiApplication::clipboard()->setText("old");
            const quint32 keyCodeOfC = 54; // the key that types C on a Latin layout
            // Built by hand because the native scan code has to be set, which QTest::keyClick()
            // has no argument for. The virtual key and native modifiers are left at 0, so the
            // position can only be known from the scan code.
            QKeyEvent event(QEvent::KeyPress, key, Qt::ControlModifier, keyCodeOfC, 0, 0, text);
            // sendEvent() delivers at once, so the event may live on the stack and the clipboard
            // can be read right after.
            QApplication::sendEvent(grid(), &event);
            return clipboard();
        };
        // Both calls send the same scan code. A letter outside the Latin alphabet is judged by its
        // place on the keyboard; a Latin letter stands for itself, so J is not taken for C.
        QCOMPARE(press(0x0421, QString::fromUtf8("\xD1\x81")), QString("a\t1\t\r\nb\t2\t\r\n")); // Cyrillic Es
        QCOMPARE(press(Qt::Key_J, "j"), QString("old")); // a Latin layout with J there: Ctrl+J
    }

    void tabLeavesTheGridForTheButtons() {
        showRows({"a|1", "b|2", "c|3"});
        selectRows({1});
        // QApplication::focusWidget() is null until a window of the application is active, and the
        // loop below uses it without a check.
        QVERIFY(QTest::qWaitForWindowActive(result()));
        grid()->setFocus();
        QStringList order;
        // Each name is noted before Tab is pressed, so the grid is the first of the seven and the
        // place the last Tab leads to is not compared.
        for (int i = 0; i < 7; ++i) {
            order << QApplication::focusWidget()->objectName();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QCOMPARE(order, QStringList({"lvResult", "edtFilter", "cbFilterColumn", "btnCopy", "btnExport", "btnClose",
                                     "btnDeleteDuplicates"}));
        // Tab moved the focus out of the grid and not its current cell, so the selected row is the
        // same.
        QCOMPARE(selectedRows(), QStringList({"2,b,2"}));

        // Enter presses the focused button; the grid keeps the window open.
        MessageBoxes::setNextAnswer(QMessageBox::Cancel);
        // The box having been shown proves that Enter pressed this very button; the Cancel answer
        // keeps the rows as they are.
        QTest::keyClick(inResult<QPushButton>("btnDeleteDuplicates"), Qt::Key_Return);
        QVERIFY(MessageBoxes::takeLastShown());
        QTest::keyClick(grid(), Qt::Key_Return);
        QVERIFY(result()->isVisible());
        QTest::keyClick(inResult<QPushButton>("btnClose"), Qt::Key_Return);
        QVERIFY(!result()->isVisible());
    }

    // Keys typed at once after the window opens move in the grid, at every showing.
    void theGridHasTheFirstFocus() {
        // The second round shows the same window again after the focus was left in the filter
        // field, which must not be remembered.
        for (int showing = 0; showing < 2; ++showing) {
            showRows({"a|1", "b|2", "c|3", "d|4"});
            // Offscreen, a window shown again is not made active: its own focus is where keys will go.
            QWidget* focus = result()->focusWidget();
            QCOMPARE(focus, grid());
            // The copied text tells where the keys began: Down moves from a to b, and Shift+Down
            // extends the selection to c. Had the grid lacked the focus or a starting row, b and c
            // would not be the two rows copied.
            QTest::keyClick(focus, Qt::Key_Down);
            QTest::keyClick(focus, Qt::Key_Down, Qt::ShiftModifier);
            QTest::keyClick(focus, Qt::Key_C, Qt::ControlModifier);
            QCOMPARE(clipboard(), QString("b\t2\t\r\nc\t3\t\r\n"));
            inResult<QLineEdit>("edtFilter")->setFocus(); // where the next showing must not begin
            result()->hide();
        }
    }

    // At its least size, and with a larger font, the bars show every text whole and side by side.
    void theBarsFitTheLeastSize() {
        // This file is never created, so it is skipped and the label for skipped sources takes up
        // its room in the bar.
        const std::string missing = (folder_->path() / "gone.xml").string();
        // Holds a copy of the font from before the loop and puts it back on every way out, also
        // when a failed check returns early. Otherwise the later tests would run with the large
        // font.
        const auto restore = qScopeGuard([normal = QApplication::font()] { QApplication::setFont(normal); });
        for (int pixels : {0, 20}) {
            SetFontPixels(pixels);
            result()->hide();
            showRows({"a|1"}, {missing});
            result()->showNormal();
            // A widget is never made smaller than its minimum size, so with a large font this may
            // end up wider or higher. That is why the checks ask for at least 400 by 300 and not
            // for exactly that.
            result()->resize(400, 300);
            QVERIFY(result()->width() >= 400 && result()->height() >= 300);
            QVERIFY(result()->minimumWidth() >= 400 && result()->minimumHeight() >= 300);
            QList<QWidget*> bar;
            // The order matters below: bar[2] has to stay the label for skipped sources.
            for (const char* name : {"Label1", "lblTotal", "lblSkipped", "btnDeleteDuplicates", "btnCopy", "btnExport",
                                     "btnClose", "edtFilter", "cbFilterColumn"})
                bar << inResult<QWidget>(name);
            // Retried for a while, since the layout may settle only after some events have been
            // handled.
            QTRY_VERIFY(bar[2]->isVisible() && bar[2]->width() >= bar[2]->sizeHint().width());
            for (int i = 0; i < bar.size(); ++i) {
                // The position is mapped to the window, as widgets with different parents could
                // not be compared in their own coordinates.
                const QRect place(bar[i]->mapTo(result(), QPoint(0, 0)), bar[i]->size());
                QVERIFY2(result()->rect().contains(place) && bar[i]->width() >= bar[i]->minimumSizeHint().width(),
                         qPrintable(QString("%1 at %2 px").arg(bar[i]->objectName()).arg(pixels)));
                // Looks only at the widgets before this one, so each pair is compared once: 36
                // pairs for the nine names.
                for (int j = 0; j < i; ++j)
                    QVERIFY2(!place.intersects(QRect(bar[j]->mapTo(result(), QPoint(0, 0)), bar[j]->size())),
                             qPrintable(bar[i]->objectName() + " over " + bar[j]->objectName()));
            }
        }
    }

    void theNumberColumnFitsTheLargestNumber() {
        // 100000 equal rows make a six-digit number the widest text of the number column, though
        // it is far below the visible rows.
        showRows(QStringList(100000, "a|1"));
        QVERIFY(grid()->columnWidth(0) >= grid()->fontMetrics().horizontalAdvance("100000") + 6);
        clickHeader(0);
        clickHeader(0); // the largest number comes first and keeps the width
        QCOMPARE(grid()->model()->index(0, 0).data().toString(), QString("100000"));
        QVERIFY(grid()->columnWidth(0) >= grid()->fontMetrics().horizontalAdvance("100000") + 6);
        // The width follows the result now shown: a single row brings the column back to 40 pixels
        // instead of keeping what the long result needed.
        showRows({"a|1"});
        QCOMPARE(grid()->columnWidth(0), 40);
    }

    void anEmptyResult() {
        showRows({});
        QCOMPARE(inResult<QLabel>("lblTotal")->text(), QString("0"));
        // Copying and exporting need at least one row, so both are off; removing duplicates stays
        // on.
        QVERIFY(!inResult<QPushButton>("btnCopy")->isEnabled());
        QVERIFY(!inResult<QPushButton>("btnExport")->isEnabled());
        QVERIFY(inResult<QPushButton>("btnDeleteDuplicates")->isEnabled());
        QGuiApplication::clipboard()->setText("old");
        QTest::keyClick(grid(), Qt::Key_C, Qt::ControlModifier);
        // The shortcut is not ignored here: with no rows it replaces "old" by an empty text.
        QCOMPARE(clipboard(), QString());
        // isHidden() asks for the label's own state, not whether its parents happen to be on
        // screen.
        QVERIFY(inResult<QWidget>("lblSkipped")->isHidden());
    }

    void deleteDuplicatesAsksFirst() {
        // Rows are duplicates when all their cells are equal without regard to case: "Abc|x" and
        // "ABC|X" are one pair, the two "b|1" another. The first of each pair stays, with its own
        // spelling.
        showRows({"Abc|x", "b|1", "ABC|X", "b|1"});
        MessageBoxes::setNextAnswer(QMessageBox::Cancel);
        QTest::mouseClick(inResult<QPushButton>("btnDeleteDuplicates"), Qt::LeftButton);
        auto asked = MessageBoxes::takeLastShown();
        QVERIFY(asked);
        QCOMPARE(asked->title, QString("Delete duplicates"));
        QCOMPARE(asked->text, QString("Would You like to delete duplicates?"));
        // Cancel must leave all four rows, the duplicates included.
        QCOMPARE(shownRows().size(), 4);
        MessageBoxes::setNextAnswer(QMessageBox::Ok);
        QTest::mouseClick(inResult<QPushButton>("btnDeleteDuplicates"), Qt::LeftButton);
        QCOMPARE(shownRows(), QStringList({"1,Abc,x", "2,b,1"}));
        QCOMPARE(inResult<QLabel>("lblTotal")->text(), QString("2"));
    }

    void exportDialogChoosesRowsOnOpening() {
        showRows({"a|1", "b|2", "c|3", "d|4"});
        inExportDialog("btnExport", [&] {
            QCOMPARE(exporter()->windowTitle(), QString("Export"));
            // Nothing is selected yet, so the dialog offers all rows and the other choice is
            // switched off.
            QVERIFY(inExport<QRadioButton>("rbAll")->isChecked());
            QVERIFY(!inExport<QRadioButton>("rbSelected")->isEnabled());
            QVERIFY(inExport<QRadioButton>("rbText")->isChecked());
            QVERIFY(!inExport<QCheckBox>("cbByteOrderMark")->isEnabled()); // a CSV option only
            auto* columns = inExport<QTreeWidget>("lvColumns");
            // The list holds "№", A and B. It opens with the query columns ticked and the number
            // column not.
            QCOMPARE(columns->topLevelItemCount(), 3);
            QCOMPARE(columns->topLevelItem(0)->checkState(0), Qt::Unchecked);
            QCOMPARE(columns->topLevelItem(2)->checkState(0), Qt::Checked);
        });
        selectRows({0, 1, 2});
        // With several rows selected the dialog opens on the selected rows, without a click on
        // that choice.
        inExportDialog("btnExport", [&] { QVERIFY(inExport<QRadioButton>("rbSelected")->isChecked()); });
        // OK without touching anything: the copy uses what the dialog chose on opening.
        inExportDialog("btnCopy", [&] { QTest::mouseClick(inExport<QPushButton>("btnOK"), Qt::LeftButton); });
        QCOMPARE(clipboard(), QString("a\t1\t\r\nb\t2\t\r\nc\t3\t\r\n")); // the selected rows only
        inExportDialog("btnExport", [&] { inExport<QRadioButton>("rbAll")->setChecked(true); });
        selectRows({1});
        // With one row selected the dialog opens on all rows, while the selected row can still be
        // chosen.
        inExportDialog("btnExport", [&] {
            QVERIFY(inExport<QRadioButton>("rbAll")->isChecked());
            QVERIFY(inExport<QRadioButton>("rbSelected")->isEnabled());
        });
    }

    // Every caption shows whole inside the dialog, also with a larger font; never smaller than designed.
    void theExportDialogFitsItsTexts() {
        showRows({"a|1"});
        const auto restore = qScopeGuard([normal = QApplication::font()] { QApplication::setFont(normal); });
        // The unchanged font goes first, because a size of 0 does not take back the larger one.
        for (int pixels : {0, 24}) {
            SetFontPixels(pixels);
            inExportDialog("btnExport", [&] {
                QVERIFY(exporter()->width() >= 409 && exporter()->height() >= 290);
                // findChildren() searches all levels, so push buttons, radio buttons and check
                // boxes are covered, also those added later.
                for (const QAbstractButton* button : exporter()->findChildren<QAbstractButton*>()) {
                    const QRect place(button->mapTo(exporter(), QPoint(0, 0)), button->size());
                    // The size hint is the width the whole caption asks for, so a button narrower
                    // than that would cut its text.
                    QVERIFY2(button->width() >= button->sizeHint().width() && exporter()->rect().contains(place),
                             qPrintable(QString("%1 at %2 px").arg(button->objectName()).arg(pixels)));
                }
            });
        }
    }

    // First centred over the result window it is called from, then where it was left, every time.
    void theExportDialogOpensOverItsCaller() {
        showRows({"a|1"});
        result()->showNormal();
        result()->setGeometry(700, 400, 500, 400);
        // A window system may apply a new geometry later, so this waits for it before the dialog
        // is placed over the window.
        QTRY_COMPARE(result()->geometry(), QRect(700, 400, 500, 400));
        QList<QPoint> places;
        for (int showing = 0; showing < 3; ++showing)
            inExportDialog("btnExport", [&] {
                QVERIFY(QTest::qWaitForWindowExposed(exporter()));
                places << exporter()->frameGeometry().topLeft();
                if (showing == 0) {
                    // Compares the centres of both frames, title bars included. Up to 4 pixels are
                    // allowed, counted as the horizontal and the vertical distance together.
                    const QPoint offset = exporter()->frameGeometry().center() - result()->frameGeometry().center();
                    QVERIFY2(offset.manhattanLength() <= 4,
                             qPrintable(QString("%1,%2").arg(offset.x()).arg(offset.y())));
                    // The noted place is shifted along with the dialog, so entry 0 means where the
                    // dialog was left and not where it first opened. The second and third openings
                    // add their places untouched.
                    exporter()->move(places.first() + QPoint(30, 20)); // where the user leaves it
                    places.first() += QPoint(30, 20);
                }
            });
        // All three entries must be equal: the dialog neither goes back to the centre nor creeps a
        // little further at each opening.
        QCOMPARE(places, QList<QPoint>(3, places.first()));
    }

    void copyModeWarnsWithoutColumnsAndKeepsOptions() {
        showRows({"a|1", "b|2"});
        QGuiApplication::clipboard()->setText("old");
        inExportDialog("btnCopy", [&] {
            // The key is sent to Cancel while OK is the default button, so the focused button must
            // win. The unchanged clipboard below confirms that nothing was copied.
            QTest::keyClick(inExport<QPushButton>("btnCancel"), Qt::Key_Return); // not the default "OK"
            QVERIFY(!exporter()->isVisible());
        });
        QCOMPARE(clipboard(), QString("old"));
        inExportDialog("btnCopy", [&] {
            // With no column ticked, OK must lead to the warning and leave the dialog open, so
            // that the columns can be corrected in the same showing.
            tickColumns({false, false, false});
            MessageBoxes::setNextAnswer(QMessageBox::Ok);
            QTest::mouseClick(inExport<QPushButton>("btnOK"), Qt::LeftButton);
            auto warned = MessageBoxes::takeLastShown();
            QVERIFY(warned);
            QCOMPARE(warned->title, QString("Warninig"));
            QCOMPARE(warned->text, QString("No columns selected."));
            QCOMPARE(warned->icon, QMessageBox::Warning);
            QVERIFY(exporter()->isVisible());
            tickColumns({true, false, true});
            inExport<QCheckBox>("cbIncludeHeaders")->setChecked(true);
            inExport<QCheckBox>("cbRowNumbers")->setChecked(true);
            QTest::mouseClick(inExport<QPushButton>("btnOK"), Qt::LeftButton);
            QVERIFY(!exporter()->isVisible());
        });
        // The bytes E2 84 96 are "№" in UTF-8. In each line the first field is the row number
        // option, the second the "№" column and the third B; all three agree here because row and
        // value were chosen alike.
        QCOMPARE(clipboard(), QString::fromUtf8("Row\t\xE2\x84\x96\tB\t\r\n1\t1\t1\t\r\n2\t2\t2\t\r\n"));
        inExportDialog("btnCopy", [&] {
            QVERIFY(inExport<QCheckBox>("cbIncludeHeaders")->isChecked()); // kept between openings
            // A was unticked at the last OK, yet it is ticked again: the check boxes for the
            // options are remembered, the ticks of the columns are not.
            QCOMPARE(inExport<QTreeWidget>("lvColumns")->topLevelItem(1)->checkState(0), Qt::Checked); // rebuilt
        });
    }

    void fileModeSavesOrSaysWhyNot() {
        // The line feed inside the first cell must come out as CR LF in the saved file.
        showRows({"line one\nline two|1", "b|2"});
        const QString target = QString::fromStdString((folder_->path() / "out.txt").string());
        inExportDialog("btnExport", [&] {
            // An empty name is how a cancelled save dialog reports back. No file is written, and
            // the next OK asks again.
            Dialogs::setNextSaveFileName(QString()); // cancelled: the dialog stays
            QTest::mouseClick(inExport<QPushButton>("btnOK"), Qt::LeftButton);
            QVERIFY(exporter()->isVisible());
            Dialogs::setNextSaveFileName(target);
            QTest::mouseClick(inExport<QPushButton>("btnOK"), Qt::LeftButton);
            QVERIFY(!exporter()->isVisible());
        });
        QCOMPARE(QString::fromStdString(folder_->read("out.txt")), QString("line one\r\nline two\t1\t\r\nb\t2\t\r\n"));

        // The folder "missing" does not exist, so creating a file in it must fail.
        const QString unwritable = QString::fromStdString((folder_->path() / "missing" / "out.txt").string());
        inExportDialog("btnExport", [&] {
            Dialogs::setNextSaveFileName(unwritable);
            MessageBoxes::setNextAnswer(QMessageBox::Ok);
            QTest::mouseClick(inExport<QPushButton>("btnOK"), Qt::LeftButton);
            auto shown = MessageBoxes::takeLastShown();
            QVERIFY(shown);
            // Only the beginning is compared; the text after the file's name is not fixed by this
            // test.
            QVERIFY2(shown->text.startsWith(QString("Cannot create file \"%1\". ").arg(unwritable)),
                     qPrintable(shown->text));
            // After a failed save the dialog stays, so another place can be chosen without setting
            // the options again.
            QVERIFY(exporter()->isVisible());
        });
    }

    void eachFormatIsSavedWithItsFilterAndSuffix() {
        // The first cell has a comma and quotes, which CSV has to quote, and &lt; is read as "<",
        // which XML has to escape again. 007 would lose its zeros as a number, while 12 can be
        // one.
        showRows({"a,\"b\"|007", "x &lt; y|12"});
        struct Case {
            const char* format;
            QString caption;
            QString suffix;
        };
        const Case cases[] = {{"rbText", "Text files (*.txt)", "txt"},
                              {"rbCSV", "CSV files (*.csv)", "csv"},
                              {"rbXLSX", "Excel workbooks (*.xlsx)", "xlsx"},
                              {"rbXML", "XML files (*.xml)", "xml"},
                              {"rbSQLite", "SQLite databases (*.sqlite)", "sqlite"}};
        // Maps the suffix to the full path, for the checks that read the files back and for
        // overwriting the CSV file later.
        QMap<QString, QString> saved;
        for (const Case& c : cases) {
            saved[c.suffix] = exportAs(c.format, "out." + c.suffix);
            // Has to be read in the loop, since it tells of the last request only and the next
            // export makes a new one.
            const auto [filter, suffix, suggested] = Dialogs::lastSaveRequest();
            // The caption already ends in its pattern, so the joined text has it twice: "Text
            // files (*.txt) (*.txt)".
            QCOMPARE(QString("%1 (%2)").arg(filter.caption, filter.patterns), c.caption + " (*." + c.suffix + ")");
            QCOMPARE(suffix, c.suffix);
        }
        // The text format quotes nothing: the comma and the quotation marks stand as they are.
        QCOMPARE(folder_->read("out.txt"), std::string("A\tB\t\r\na,\"b\"\t007\t\r\nx < y\t12\t\r\n"));
        // The literal is split after \xBF because a hex escape takes in every hex digit that
        // follows, and the A of the header is one. In CSV the cell with a comma is quoted, its
        // quotation marks are doubled, and no separator ends the line.
        QCOMPARE(folder_->read("out.csv"), std::string("\xEF\xBB\xBF"
                                                       "A,B\r\n\"a,\"\"b\"\"\",007\r\nx < y,12\r\n"));
        QCOMPARE(xmlRows(saved["xml"]), QStringList({"a,\"b\",007", "x < y,12"}));
        // 12 becomes a number in the workbook, while 007 stays text and so keeps its zeros.
        QCOMPARE(workbookRows(saved["xlsx"]), QStringList({"str:A,str:B", "str:a,\"b\",str:007", "str:x < y,int:12"}));
        // The database's rows are read back by the export check of the command line, which writes it
        // the same way; here it is enough that the file is one.
        QVERIFY(folder_->read("out.sqlite").starts_with(std::string("SQLite format 3\0", 16)));

        // The byte-order mark is a CSV choice, and one that is kept.
        inExportDialog("btnExport", [&] {
            auto* mark = inExport<QCheckBox>("cbByteOrderMark");
            QVERIFY(!mark->isEnabled()); // XML is still chosen
            choose(inExport<QRadioButton>("rbCSV"));
            QVERIFY(mark->isEnabled());
            mark->setChecked(false);
            // Going to another format and back must not tick the box again; the file saved below
            // shows that it stayed off.
            choose(inExport<QRadioButton>("rbText"));
            QVERIFY(!mark->isEnabled());
            choose(inExport<QRadioButton>("rbCSV"));
            Dialogs::setNextSaveFileName(saved["csv"]);
            QTest::mouseClick(inExport<QPushButton>("btnOK"), Qt::LeftButton);
        });
        // The file now starts with the header itself. The header is there because exportAs()
        // ticked that box and the dialog kept it.
        QVERIFY(folder_->read("out.csv").starts_with("A,B\r\n"));

        // Copying always gives the text, whatever format was chosen for files.
        inExportDialog("btnCopy", [&] { QTest::mouseClick(inExport<QPushButton>("btnOK"), Qt::LeftButton); });
        QCOMPARE(clipboard(), QString("A\tB\t\r\na,\"b\"\t007\t\r\nx < y\t12\t\r\n"));
    }

    // The save dialog starts in the folder of the last export, on its name in the format chosen now.
    void theSaveDialogStartsWhereTheLastExportWent() {
        showRows({"a|1"});
        const std::filesystem::path folder = folder_->path() / "exports";
        // The folder has to exist before the first save, as an export does not succeed in a
        // missing one.
        std::filesystem::create_directory(folder);
        // Gives the name the save dialog proposed, not the one then chosen. Each call therefore
        // shows what the call before it left behind.
        auto save = [&](const char* format, const std::string& name) {
            inExportDialog("btnExport", [&] {
                choose(inExport<QRadioButton>(format));
                Dialogs::setNextSaveFileName(QString::fromStdString((folder / name).string()));
                QTest::mouseClick(inExport<QPushButton>("btnOK"), Qt::LeftButton);
            });
            return Dialogs::lastSaveRequest().suggested;
        };
        // No export has been made yet, so the proposal is "Result" in the current folder.
        QCOMPARE(save("rbText", "prices.txt"), QDir::current().absoluteFilePath("Result.txt"));
        QCOMPARE(save("rbCSV", "prices.csv"), QString::fromStdString((folder / "prices.csv").string()));
        // The last export was prices.csv, so the proposal is prices.xlsx, although the file is
        // then saved as other.xlsx. That name turns up in the next proposal, as other.txt.
        QCOMPARE(save("rbXLSX", "other.xlsx"), QString::fromStdString((folder / "prices.xlsx").string()));
        QCOMPARE(save("rbText", "other.txt"), QString::fromStdString((folder / "other.txt").string()));
        QCOMPARE(folder_->read("exports/prices.csv"), std::string("\xEF\xBB\xBF"
                                                                  "a,1\r\n"));
    }

    void filterNarrowsTheRowsAndStaysAcrossSorts() {
        // The last row is "Éclair" in UTF-8. Its literal is split because the c after \x89 would
        // be read as one more hex digit.
        showRows({"Apple|1", "banana|2", "APPLE pie|3", "cherry|12",
                  "\xC3\x89"
                  "clair|4"});
        auto* filter = inResult<QLineEdit>("edtFilter");
        auto* column = inResult<QComboBox>("cbFilterColumn");
        auto* total = inResult<QLabel>("lblTotal");
        QVERIFY(filter->isClearButtonEnabled());
        QVERIFY(!filter->placeholderText().isEmpty());
        QCOMPARE(column->currentText(), QString("All columns"));
        // Index 0 searches all columns, 1 only A and 2 only B; setCurrentIndex() below relies on
        // that order.
        QCOMPARE(column->count(), 3); // and "A", "B"

        QTest::keyClick(grid(), Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(QApplication::focusWidget(), filter);
        // Finds the text anywhere in a cell and without regard to case. The matching rows keep
        // their numbers, so 1 is followed by 3.
        QTest::keyClicks(filter, "aPPle");
        QCOMPARE(shownRows(), QStringList({"1,Apple,1", "3,APPLE pie,3"}));
        QCOMPARE(total->text(), QString("2 of 5"));
        QTest::keyClick(filter, Qt::Key_C, Qt::ControlModifier); // nothing picked in the field: the rows
        QCOMPARE(clipboard(), QString("Apple\t1\t\r\nAPPLE pie\t3\t\r\n"));
        filter->selectAll();
        QTest::keyClick(filter, Qt::Key_C, Qt::ControlModifier); // text picked in the field: that text
        QCOMPARE(clipboard(), QString("aPPle"));
        filter->setText("\xC3\xA9"); // "é" finds "É"
        QCOMPARE(shownRows(), QStringList({"5,\xC3\x89"
                                           "clair,4"}));

        // Both matches are in B: the 1 of Apple and the 12 of cherry.
        filter->setText("1");
        QCOMPARE(shownRows(), QStringList({"1,Apple,1", "4,cherry,12"}));
        // The first click on B sorts ascending and the second descending, which puts 12 before 1.
        clickHeader(2);
        clickHeader(2);
        QCOMPARE(shownRows(), QStringList({"4,cherry,12", "1,Apple,1"})); // sorted, still filtered
        QCOMPARE(total->text(), QString("2 of 5"));
        filter->setText("a");
        column->setCurrentIndex(2); // only "B": no number holds an "a"
        QCOMPARE(shownRows(), QStringList());
        QCOMPARE(total->text(), QString("0 of 5"));
        column->setCurrentIndex(1);
        // The fourth is "Éclair", with its a in the middle of the word.
        QCOMPARE(shownRows().size(), 4); // all but "cherry"

        // Escape clears the filter and must not close the window. With every row shown again, the
        // total loses its "of 5".
        QTest::keyClick(filter, Qt::Key_Escape);
        QCOMPARE(filter->text(), QString());
        QVERIFY(result()->isVisible());
        QCOMPARE(shownRows().size(), 5);
        QCOMPARE(total->text(), QString("5"));

        // Left in place on purpose: "x" does not match it, so the new row would be hidden if the
        // filter outlived its result.
        filter->setText("apple");
        showRows({"x|1"}); // a new result starts unfiltered with its own columns
        QCOMPARE(filter->text(), QString());
        QCOMPARE(total->text(), QString("1"));
    }

    void copyExportAndDuplicatesWorkOnTheShownRows() {
        showRows({"a|1", "x|9", "A|1", "b|2", "a|1", "xa|1"});
        auto* filter = inResult<QLineEdit>("edtFilter");
        filter->setText("a");
        QCOMPARE(shownRows(), QStringList({"1,a,1", "3,A,1", "5,a,1", "6,xa,1"}));

        grid()->setFocus();
        QTest::keyClick(grid(), Qt::Key_C, Qt::ControlModifier); // nothing selected: every shown row
        QCOMPARE(clipboard(), QString("a\t1\t\r\nA\t1\t\r\na\t1\t\r\nxa\t1\t\r\n"));
        // Positions count the shown rows 1, 3, 5 and 6, so 1 and 3 mean the rows numbered 3 and 6.
        selectRows({1, 3});
        QTest::keyClick(grid(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(clipboard(), QString("A\t1\t\r\nxa\t1\t\r\n"));

        const QString target = QString::fromStdString((folder_->path() / "shown.txt").string());
        inExportDialog("btnExport", [&] {
            QVERIFY(inExport<QRadioButton>("rbSelected")->isChecked());
            choose(inExport<QRadioButton>("rbText"));
            inExport<QCheckBox>("cbRowNumbers")->setChecked(true);
            // "№" and A without B: together with the row number, each line starts with the same
            // number twice.
            tickColumns({true, true, false});
            Dialogs::setNextSaveFileName(target);
            QTest::mouseClick(inExport<QPushButton>("btnOK"), Qt::LeftButton);
        });
        // Row numbers count places in the whole table, as "№" does.
        QCOMPARE(folder_->read("shown.txt"), std::string("3\t3\tA\t\r\n6\t6\txa\t\r\n"));
        grid()->clearSelection();
        inExportDialog("btnExport", [&] {
            // All means all that the filter shows: rows 2 and 4 are missing from the file below.
            // The row numbers are still on from the last export, while the ticks are back to A and
            // B.
            QVERIFY(inExport<QRadioButton>("rbAll")->isChecked());
            Dialogs::setNextSaveFileName(target);
            QTest::mouseClick(inExport<QPushButton>("btnOK"), Qt::LeftButton);
        });
        QCOMPARE(folder_->read("shown.txt"), std::string("1\ta\t1\t\r\n3\tA\t1\t\r\n5\ta\t1\t\r\n6\txa\t1\t\r\n"));

        // Duplicates among the shown rows go; the first of each stays in its place with its number.
        selectRows({2});
        MessageBoxes::setNextAnswer(QMessageBox::Ok);
        QTest::mouseClick(inResult<QPushButton>("btnDeleteDuplicates"), Qt::LeftButton);
        // "A|1" equals "a|1" without regard to case, so rows 3 and 5 go. Under a filter the others
        // keep their numbers: xa is still 6.
        QCOMPARE(shownRows(), QStringList({"1,a,1", "6,xa,1"}));
        QCOMPARE(selectedRows(), QStringList({"1,a,1"})); // the dropped row's selection went to the one kept
        // Six rows less the two removed leave four in the table, of which the filter shows two.
        QCOMPARE(inResult<QLabel>("lblTotal")->text(), QString("2 of 4"));
        // Hidden rows were neither compared nor moved.
        filter->clear();
        QCOMPARE(shownRows(), QStringList({"1,a,1", "2,x,9", "4,b,2", "6,xa,1"}));
    }

    void skippedSourcesAreOfferedUnderTheGrid() {
        // The name holds a line feed and an escape sequence for terminals. No such file is made,
        // so the reason given has to be "file not found".
        const std::string missing = (folder_->path() / "gone\n\033[2J.xml").string();
        // The element is never closed, so this file exists but cannot be parsed.
        const std::string broken = folder_->write("broken.xml", "<a>").string();
        showRows({"a|1"}, {missing, broken});
        auto* line = inResult<QLabel>("lblSkipped");
        QVERIFY(!line->isHidden());
        // The three sources are the file written by showRows() and the two extra ones.
        QCOMPARE(line->text(), QString("2 of 3 sources were skipped"));
        // Looked up anew at each use: the dialog does not exist before the click and is gone after
        // it, so a stored pointer would not do.
        auto skipped = [&] { return result()->findChild<QDialog*>("dlgSkippedSources"); };
        QVERIFY(WhileModal(
            skipped,
            [&] {
                QCOMPARE(QApplication::activeModalWidget(), skipped());
                QCOMPARE(result()->findChildren<QDialog*>("dlgSkippedSources").size(), 1);
                auto* list = skipped()->findChild<QTreeWidget*>("lvSkipped");
                QCOMPARE(list->topLevelItemCount(), 2);
                // A name's control characters are escaped: it neither breaks its line nor drives a terminal.
                QCOMPARE(list->topLevelItem(0)->text(0),
                         QString::fromStdString(folder_->path().string() + "/gone\\n\\033[2J.xml"));
                QCOMPARE(list->topLevelItem(0)->text(1), QString("file not found"));
                QVERIFY(list->topLevelItem(1)->text(1).startsWith("not well-formed"));
                // A reason longer than its cell wraps, and its tool tip holds all of it.
                QVERIFY(list->wordWrap());
                QCOMPARE(list->topLevelItem(1)->toolTip(1), list->topLevelItem(1)->text(1));
                // Narrowed until it takes several lines, the reason still shows whole.
                list->header()->resizeSection(0, list->viewport()->width() - 150);
                const QString reason = list->topLevelItem(1)->text(1);
                // The height the reason needs when wrapped to its column less 8 pixels. The
                // rectangle is 10000 high only so that its height sets no limit.
                const int lines =
                    list->fontMetrics()
                        .boundingRect(QRect(0, 0, list->columnWidth(1) - 8, 10000), Qt::TextWordWrap, reason)
                        .height();
                // Makes sure that the reason really takes more than two lines; on a single line
                // the next check would prove nothing about wrapping.
                QVERIFY(lines > 2 * list->fontMetrics().height());
                QTRY_VERIFY2(list->visualItemRect(list->topLevelItem(1)).height() >= lines,
                             qPrintable(QString("%1 < %2 at %3")
                                            .arg(list->visualItemRect(list->topLevelItem(1)).height())
                                            .arg(lines)
                                            .arg(list->columnWidth(1))));
            },
            [&] { QTest::mouseClick(line, Qt::LeftButton); }));
        QVERIFY(!skipped()); // gone with its showing: the next click opens one anew
        // The skipped sources cost no rows: the one from the readable file is still shown.
        QCOMPARE(shownRows(), QStringList({"1,a,1"}));
    }
};

// Supplies main() with a QApplication and runs the test slots. The .moc file has to be included
// after it, since a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(ResultWindowTest)
#include "ResultWindowTest.moc"
