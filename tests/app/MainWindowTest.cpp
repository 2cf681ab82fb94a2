/*
 * Drives the real main window by its widgets, actions and keys, and checks what a user would see.
 * Widgets and actions are looked up by object name, and most file and column rows are put straight
 * into the lists, past the dialogs that normally fill them. Whatever would block a test is
 * prepared before the step that causes it: answers for message boxes and file dialogs are set
 * ahead, and modal windows are handled by WhileModal or a timer. The windows are opened anew for
 * each test, so no rows or page choice carry over.
 */
#include "app/WindowFixture.h"
#include "ui/Dialogs.h"
#include "ui/MessageBoxes.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <memory>

using quintarel::ui::Dialogs;
using quintarel::ui::MessageBoxes;

// QObject has to be the first base, as moc requires with multiple inheritance. The helpers stay
// out of the private slots because QTest runs the functions there as tests, except init, cleanup
// and those ending in _data.
class MainWindowTest : public QObject, public quintarel::test::WindowFixture {
    Q_OBJECT

private:
    // Appends a row with the next number, the path and an empty third cell; the list owns the
    // item. An unchecked file is left out of a query, as skip.xml shows in
    // showResultFillsTheGridAndShowsIt.
    QTreeWidgetItem* addFile(const QString& path, bool checked = true) {
        auto* list = find<QTreeWidget>("lvFiles");
        auto* item = new QTreeWidgetItem({QString::number(list->topLevelItemCount() + 1), path, QString()});
        item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
        list->addTopLevelItem(item);
        return item;
    }
    // An empty xpath stands for the row's own node: the Self column of the result test gets the
    // text of each i element.
    QTreeWidgetItem* addColumn(const QString& name, const QString& xpath) {
        auto* item = new QTreeWidgetItem({name, xpath});
        find<QTreeWidget>("lvColumns")->addTopLevelItem(item);
        return item;
    }
    // Page 0 holds the files, 1 the row expression, 2 the columns.
    void showPage(int index) { find<QTabWidget>("PageControl")->setCurrentIndex(index); }

private slots:
    // QTest calls init before and cleanup after each test function, and for data-driven tests
    // around each data row.
    void init() { openWindows(); }
    void cleanup() { closeWindows(); }

    void startsOnTheFilesPageWithNothingChosen() {
        QCOMPARE(main()->windowTitle(), QString("Quintarel v1.0"));
        // Both sizes are outer ones, with the frame the window manager draws.
        const QSize frame = main()->frameGeometry().size() - main()->size();
        // The difference is null only when both width and height are 0. That happens where no
        // window manager draws a frame, and the outer sizes below could then not be told from
        // inner ones.
        QVERIFY(!frame.isNull());
        QCOMPARE(main()->frameGeometry().size(), QSize(800, 600));
        // minimumSize is an inner size, so the frame is added before it is compared with the outer
        // 800 by 500.
        QCOMPARE(main()->minimumSize() + frame, QSize(800, 500));
        QCOMPARE(find<QTabWidget>("PageControl")->currentIndex(), 0);
        QVERIFY(find<QRadioButton>("rbFile")->isChecked());
        // The bold caption marks the source in use; the other one stays plain.
        QVERIFY(find<QRadioButton>("rbFile")->font().bold());
        QVERIFY(!find<QRadioButton>("rbClipboard")->font().bold());
        QCOMPARE(find<QLabel>("lblFile")->text(), QString("[  ]"));
        QVERIFY(find<QLabel>("lblAddColumn")->isVisible() == false); // not on the visible page
        // isVisible is false for anything on a page that is not current, while isHidden tells only
        // whether the widget itself was hidden. The label is thus due to appear as soon as its
        // page comes forward.
        QVERIFY(!find<QLabel>("lblAddColumn")->isHidden());
        for (const char* hidden : {"cmbMask", "cbShowCheckedOnly", "pnlStrings", "lbCodeCompletion", "tvFunctions"})
            QVERIFY2(find<QWidget>(hidden)->isHidden(), hidden);
        const QString captions[] = {"frmColumn", "frmResult", "frmExport", "frmFavorites", "frmAbout"};
        const QString titles[] = {"Column", "Result", "Export", "Favorites", QString::fromUtf8("О программе")};
        for (int i = 0; i < 5; ++i)
            QCOMPARE(find<QWidget>(captions[i].toUtf8().constData())->windowTitle(), titles[i]);
    }

    void actionsCarryTheirCaptionsAndButtonsFollowThem() {
        // The window's nineteen, the recent queries' AClearRecentQueries, the preview's three on the
        // element at its caret and ASuggestColumns.
        QCOMPARE(main()->findChildren<QAction*>(QRegularExpression("^A[A-Z]")).size(), 24);
        QCOMPARE(action("AAddFile")->text(), QString("Add file ..."));
        QCOMPARE(action("AMoveColumnDown")->statusTip(), QString("Move the column down"));
        QCOMPARE(find<QPushButton>("btnShowResult")->text(), QString("Show result"));
        QVERIFY(find<QPushButton>("btnShowResult")->font().bold());
        QCOMPARE(find<QWidget>("btnAddToFavorites")->toolTip(), QString("Add to favorites"));
        QCOMPARE(find<QPushButton>("btnFile")->toolTip(), QString());
        // A caption changed later must reach the button too, not only the one set at the start.
        action("AShowResult")->setText("Run it");
        QCOMPARE(find<QPushButton>("btnShowResult")->text(), QString("Run it"));

        // Separators are noted as "-", so one comparison covers the entries, their order and their
        // grouping.
        QStringList files;
        for (QAction* item : find<QMenu>("pupFiles")->actions())
            files << (item->isSeparator() ? "-" : item->objectName());
        QCOMPARE(files, QStringList({"AAddFile", "ADeleteFile", "-", "ACheckSelected", "AUncheckSelected"}));
        QStringList columns;
        for (QAction* item : find<QMenu>("pupColumns")->actions())
            columns << (item->isSeparator() ? "-" : item->objectName());
        QCOMPARE(columns, QStringList({"AAddColumn", "AEditColumn", "ADeleteColumn", "-", "AMoveColumnDown",
                                       "AMoveColumnUp", "-", "AShowResult"}));
    }

    void enablingRulesFollowTheState_data() {
        QTest::addColumn<bool>("clipboard");
        QTest::addColumn<int>("files");
        QTest::addColumn<bool>("fileSelected");
        QTest::addColumn<int>("columns");
        QTest::addColumn<bool>("columnSelected");
        // Expected, in order: AEditColumn/ADeleteColumn, AShowResult, lblAddColumn shown, moves, AAddFile,
        // ADeleteFile, links, lvFiles, check/uncheck selected.
        QTest::addColumn<QString>("expected");
        // Ten digits, the last two for check and uncheck selected. With nothing there, 0010100100
        // means that the add-column hint shows, files can be added and the file list is enabled,
        // and the rest is off.
        QTest::newRow("nothing") << false << 0 << false << 0 << false << "0010100100";
        // One column is enough for AShowResult, even with no file in the list; editing and moving
        // still need a selected column.
        QTest::newRow("one column") << false << 0 << false << 1 << false << "0100100100";
        QTest::newRow("two columns, one selected") << false << 0 << false << 2 << true << "1101100100";
        QTest::newRow("files, none selected") << false << 2 << false << 0 << false << "0010101100";
        QTest::newRow("file selected") << false << 2 << true << 0 << false << "0010111111";
        // The clipboard as source turns off the list and adding, deleting and inverting, but
        // ACheckSelected and AUncheckSelected still follow the selection, hence the 11 at the end.
        QTest::newRow("clipboard with a selected file") << true << 2 << true << 0 << false << "0010000011";
        QTest::newRow("clipboard, nothing selected") << true << 2 << false << 3 << true << "1101000000";
    }
    void enablingRulesFollowTheState() {
        QFETCH(bool, clipboard);
        QFETCH(int, files);
        QFETCH(bool, fileSelected);
        QFETCH(int, columns);
        QFETCH(bool, columnSelected);
        QFETCH(QString, expected);
        // Only the first row is ever selected, and only when the data row asks for it.
        for (int i = 0; i < files; ++i)
            addFile(QString("f%1.xml").arg(i))->setSelected(fileSelected && i == 0);
        for (int i = 0; i < columns; ++i)
            addColumn(QString("c%1").arg(i), "")->setSelected(columnSelected && i == 0);
        choose(find<QRadioButton>(clipboard ? "rbClipboard" : "rbFile"));

        auto bit = [](bool value) { return value ? '1' : '0'; };
        QString actual;
        // Where one digit stands for several actions they are joined with &&, so a 1 means that
        // all of them are enabled.
        actual += bit(action("AEditColumn")->isEnabled() && action("ADeleteColumn")->isEnabled());
        actual += bit(action("AShowResult")->isEnabled());
        actual += bit(!find<QLabel>("lblAddColumn")->isHidden());
        actual += bit(action("AMoveColumnUp")->isEnabled() && action("AMoveColumnDown")->isEnabled());
        actual += bit(action("AAddFile")->isEnabled());
        actual += bit(action("ADeleteFile")->isEnabled());
        actual += bit(action("ASelectAll")->isEnabled() && action("AUnselectAll")->isEnabled() &&
                      action("AInvert")->isEnabled() && find<QWidget>("lblInvert")->isEnabled());
        actual += bit(find<QWidget>("lvFiles")->isEnabled() && find<QWidget>("cmbMask")->isEnabled());
        actual += bit(action("ACheckSelected")->isEnabled());
        actual += bit(action("AUncheckSelected")->isEnabled());
        QCOMPARE(actual, expected);
        QCOMPARE(find<QRadioButton>("rbClipboard")->font().bold(), clipboard);
        QCOMPARE(find<QRadioButton>("rbFile")->font().bold(), !clipboard);
        // The delete button has no rule of its own: it must match its action in every data row.
        QCOMPARE(find<QPushButton>("btnDelete")->isEnabled(), action("ADeleteFile")->isEnabled());
    }

    void insertAndDeleteRunTheActionsOfThePage() {
        // The spies count how often each action really ran. A disabled action emits no triggered
        // signal, so a key pressed in vain leaves its count as it was.
        QSignalSpy addedFile(action("AAddFile"), &QAction::triggered);
        QSignalSpy deletedFile(action("ADeleteFile"), &QAction::triggered);
        QSignalSpy addedColumn(action("AAddColumn"), &QAction::triggered);
        QSignalSpy deletedColumn(action("ADeleteColumn"), &QAction::triggered);

        auto* files = find<QTreeWidget>("lvFiles");
        files->setFocus();
        Dialogs::setNextOpenFileNames({}); // the open dialog is cancelled
        QTest::keyClick(files, Qt::Key_Insert);
        QTest::keyClick(files, Qt::Key_Delete); // nothing selected: the action is disabled
        QCOMPARE(addedFile.count(), 1);
        QCOMPARE(deletedFile.count(), 0);
        addFile("a.xml")->setSelected(true);
        // Shift+Delete must work like Delete; with the row selected the action is enabled now.
        QTest::keyClick(files, Qt::Key_Delete, Qt::ShiftModifier);
        QCOMPARE(deletedFile.count(), 1);

        showPage(1);
        auto* editor = find<QPlainTextEdit>("memXPath");
        editor->setFocus();
        editor->setPlainText("//ab");
        editor->moveCursor(QTextCursor::Start);
        // In the editor both keys belong to the text: Delete at the start turns "//ab" into "/ab",
        // and Insert changes nothing.
        QTest::keyClick(editor, Qt::Key_Delete);
        QTest::keyClick(editor, Qt::Key_Insert);
        QCOMPARE(editor->toPlainText(), QString("/ab"));
        // The 2 are the one file added and the one deleted on the files page; the editor's keys
        // have added none.
        QCOMPARE(addedFile.count() + addedColumn.count() + deletedFile.count() + deletedColumn.count(), 2);

        showPage(2);
        auto* columns = find<QTreeWidget>("lvColumns");
        columns->setFocus();
        QTest::keyClick(columns, Qt::Key_Delete);
        QCOMPARE(deletedColumn.count(), 0);
        addColumn("n", "")->setSelected(true);
        // The timer must be set before the key is sent, because the key click does not return
        // while the dialog is open. It fires inside the dialog's event loop and rejects it, so no
        // column is added.
        QTimer::singleShot(0, windows_->columnDialog.get(), &QDialog::reject); // the column dialog opens
        QTest::keyClick(columns, Qt::Key_Insert);
        // Answering No lets the action run while the column stays, so the spy counts 1 and the
        // list below still holds its one row.
        MessageBoxes::setNextAnswer(QMessageBox::No); // the delete question
        columns->setFocus();
        QTest::keyClick(columns, Qt::Key_Delete);
        QCOMPARE(addedColumn.count(), 1);
        QCOMPARE(deletedColumn.count(), 1);
        QCOMPARE(columns->topLevelItemCount(), 1);
    }

    void onlyTheWindowsOwnWidgetsRouteTheKeys() {
        QSignalSpy addedFile(action("AAddFile"), &QAction::triggered);
        QSignalSpy deletedFile(action("ADeleteFile"), &QAction::triggered);
        addFile("a.xml")->setSelected(true);
        // A widget the window gains after it was built routes the key as well.
        auto* later = new QLineEdit(find<QWidget>("tsFile"));
        // A child added to a parent that is already shown stays hidden until it is shown itself.
        later->show();
        later->setFocus();
        Dialogs::setNextOpenFileNames({});
        QTest::keyClick(later, Qt::Key_Insert);
        QCOMPARE(addedFile.count(), 1);

        // The result window is a window of its own, though the main window owns it.
        auto* result = windows_->resultWindow.get();
        result->show();
        // QApplication::focusWidget reports a widget of the active window, so the result window
        // has to be active before the focus is checked.
        QVERIFY(QTest::qWaitForWindowActive(result));
        auto* grid = result->findChild<QTableView*>("lvResult");
        grid->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), grid);
        // The selected file row keeps ADeleteFile enabled, so a Delete routed from this grid to
        // the main window would be counted.
        QTest::keyClick(grid, Qt::Key_Delete);
        QCOMPARE(deletedFile.count(), 0);
        QCOMPARE(find<QTreeWidget>("lvFiles")->topLevelItemCount(), 1);
        result->hide();
    }

    void pageChangeHidesTheFloatingLists() {
        find<QWidget>("tvFunctions")->show();
        find<QWidget>("lbCodeCompletion")->show();
        addColumn("n", "");
        // The page is turned by a click on the third tab, the way a user does it, and not by
        // setCurrentIndex.
        QTest::mouseClick(find<QTabWidget>("PageControl")->tabBar(), Qt::LeftButton, {},
                          find<QTabWidget>("PageControl")->tabBar()->tabRect(2).center());
        QCOMPARE(find<QTabWidget>("PageControl")->currentIndex(), 2);
        QVERIFY(find<QWidget>("tvFunctions")->isHidden());
        QVERIFY(find<QWidget>("lbCodeCompletion")->isHidden());
        // With a column in the list the hint goes away, even though its page is the current one
        // now.
        QVERIFY(find<QLabel>("lblAddColumn")->isHidden());
    }

    void nextAndPriorStopAtTheEnds() {
        auto* pages = find<QTabWidget>("PageControl");
        action("APrior")->trigger();
        QCOMPARE(pages->currentIndex(), 0);
        action("ANext")->trigger();
        action("ANext")->trigger();
        // The third step has nowhere to go: from page 0 the index runs 1, 2, 2, without wrapping
        // round to 0.
        action("ANext")->trigger();
        QCOMPARE(pages->currentIndex(), 2);
        action("APrior")->trigger();
        QCOMPARE(pages->currentIndex(), 1);
    }

    void exitClosesTheWindow() {
        // AExport must leave the window open; only AExit closes it.
        action("AExport")->trigger();
        QVERIFY(main()->isVisible());
        action("AExit")->trigger();
        QVERIFY(!main()->isVisible());
    }

    void showResultFillsTheGridAndShowsIt() {
        addFile(QString::fromStdString(folder_->write("one.xml", "<r><i n='a'>1</i><i n='b'>2</i></r>").string()));
        // The unchecked file would add a row x,9 if the check mark were ignored.
        addFile(QString::fromStdString(folder_->write("skip.xml", "<r><i n='x'>9</i></r>").string()), false);
        // The default namespace puts this i into urn:x. By plain XPath 1.0 rules an unprefixed //i
        // would miss it, yet the row 3,c,3 is expected.
        addFile(QString::fromStdString(folder_->write("two.xml", "<r xmlns='urn:x'><i n='c'>3</i></r>").string()));
        // Blanks and line breaks around the expression must not matter.
        find<QPlainTextEdit>("memXPath")->setPlainText("\n  //i\n");
        addColumn("Name", "@n");
        addColumn("Self", "");
        showPage(2);

        // The lambda collects texts into these while the window is open; they are compared after
        // it has closed.
        QStringList seen;
        QString total;
        QVERIFY(WhileModal(
            windows_->resultWindow.get(),
            [&] {
                auto* result = windows_->resultWindow.get();
                QCOMPARE(result->windowTitle(), QString("Result"));
                auto* grid = result->findChild<QTableView*>("lvResult");
                auto* model = grid->model();
                // Each header is noted as caption/width, so Name/200 checks both at once.
                for (int column = 0; column < model->columnCount(); ++column)
                    seen << model->headerData(column, Qt::Horizontal).toString() + "/" +
                                QString::number(grid->columnWidth(column));
                for (int row = 0; row < model->rowCount(); ++row) {
                    QStringList cells;
                    for (int column = 0; column < model->columnCount(); ++column)
                        cells << model->index(row, column).data().toString();
                    seen << cells.join(",");
                }
                total = result->findChild<QLabel*>("lblTotal")->text();
                QVERIFY(result->findChild<QPushButton*>("btnExport")->isEnabled());
                QTest::keyClick(grid, Qt::Key_Escape); // no key closes the window
                QVERIFY(result->isVisible());
                // The click on btnClose ends the modal window, which lets WhileModal return.
                QTest::mouseClick(result->findChild<QPushButton*>("btnClose"), Qt::LeftButton);
            },
            [&] { QTest::mouseClick(find<QPushButton>("btnShowResult"), Qt::LeftButton); }));

        // After the three headers each row is the running number, @n and the element's own text.
        // The numbering goes on across files: 1 and 2 come from one.xml, 3 from two.xml.
        QCOMPARE(seen, QStringList({QString::fromUtf8("№/40"), "Name/200", "Self/200", "1,a,1", "2,b,2", "3,c,3"}));
        QCOMPARE(total, QString("3"));
        QVERIFY(!windows_->resultWindow->isVisible());
        QVERIFY(!MessageBoxes::takeLastShown());
    }

    void aRejectedExpressionShowsTheErrorBoxAndNoResult() {
        addFile(QString::fromStdString(folder_->write("one.xml", "<r><i>1</i></r>").string()));
        // The expression has four characters and ends inside the predicate, so the error is at
        // character 5, counted from 1 and just past the end.
        find<QPlainTextEdit>("memXPath")->setPlainText("//i[");
        addColumn("Self", "");
        // The answer is set before the query runs, so that the error box does not wait for a user.
        MessageBoxes::setNextAnswer(QMessageBox::Ok);
        // Nothing is done in the result window; only the returned value matters, which tells
        // whether it came up.
        const bool resultShown = WhileModal(
            windows_->resultWindow.get(), [] {}, [&] { action("AShowResult")->trigger(); });
        auto shown = MessageBoxes::takeLastShown();
        QVERIFY(shown);
        QCOMPARE(shown->icon, QMessageBox::Critical);
        QCOMPARE(shown->title, QString("Quintarel"));
        QCOMPARE(shown->text, QString("Row expression: Invalid expression at character 5 of the expression \"//i[\"."));
        QVERIFY(!resultShown);
        // The rejected text stays in the editor, so the user can correct it.
        QCOMPARE(find<QPlainTextEdit>("memXPath")->toPlainText(), QString("//i["));

        // The row expression is made valid first, so that the error can come only from a column.
        // The Self column is still there and is fine; the message has to name Count.
        find<QPlainTextEdit>("memXPath")->setPlainText("//i");
        addColumn("Count", "count(");
        MessageBoxes::setNextAnswer(QMessageBox::Ok);
        QVERIFY(!WhileModal(
            windows_->resultWindow.get(), [] {}, [&] { action("AShowResult")->trigger(); }));
        shown = MessageBoxes::takeLastShown();
        QVERIFY(shown);
        QVERIFY2(shown->text.startsWith("Column \"Count\": ") && shown->text.contains("character"),
                 qPrintable(shown->text));
    }

    // With a larger font the help under the expression keeps its width, nothing over anything.
    void theQueryPageHelpFitsALargerFont() {
        const QFont normal = QApplication::font();
        // The font belongs to the whole application and a failing check returns early, so the
        // guard puts it back on every way out, before the next test runs.
        const auto restore = qScopeGuard([&] { QApplication::setFont(normal); });
        QFont large = normal;
        large.setPixelSize(17);
        QApplication::setFont(large);
        showPage(1);
        QList<QWidget*> help;
        for (const char* name :
             {"lblExample", "btnFunctions", "Label4", "lblXPathHint1", "lblXPathHint2", "lblXPathCase"})
            help << find<QWidget>(name);
        // The new font does not have to reach the widgets at once, so one of them, Label4, is
        // polled until it has it.
        QTRY_COMPARE(help[2]->font().pixelSize(), 17);
        for (int i = 0; i < help.size(); ++i) {
            // Positions are mapped to the main window so that widgets with different parents can
            // be compared.
            const QRect place(help[i]->mapTo(main(), QPoint(0, 0)), help[i]->size());
            // A widget must have at least its minimum width and end within the window's right
            // edge. Both are retried while the layout settles; the message gives the widths.
            QTRY_VERIFY2(help[i]->width() >= help[i]->minimumSizeHint().width() &&
                             help[i]->mapTo(main(), QPoint(help[i]->width(), 0)).x() <= main()->width(),
                         qPrintable(help[i]->objectName() + QString(" %1 < %2 in %3")
                                                                .arg(help[i]->width())
                                                                .arg(help[i]->minimumSizeHint().width())
                                                                .arg(main()->width())));
            // Comparing with the earlier widgets only takes each pair once and never a widget with
            // itself.
            for (int j = 0; j < i; ++j)
                QVERIFY2(!place.intersects(QRect(help[j]->mapTo(main(), QPoint(0, 0)), help[j]->size())),
                         qPrintable(help[i]->objectName() + " over " + help[j]->objectName()));
        }
        QVERIFY(help[2]->width() >= help[2]->sizeHint().width()); // the longest example unbroken
    }

    void ctrlTabTurnsThePagesFromThePreview() {
        // Without an active window focusWidget would not report the preview.
        QVERIFY(QTest::qWaitForWindowActive(main()));
        auto* pages = find<QTabWidget>("PageControl");
        // The focus goes to the scroll area inside xmlPreview, which is where the keys arrive.
        auto* preview = find<QWidget>("xmlPreview")->findChild<QAbstractScrollArea*>();
        preview->setFocus();
        QCOMPARE(QApplication::focusWidget(), preview);
        QTest::keyClick(preview, Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(pages->currentIndex(), 1);
        // Qt reports Shift+Tab as Key_Backtab, so the way back is sent as that key with both
        // modifiers.
        QTest::keyClick(preview, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(pages->currentIndex(), 0);
        // Turning pages must not take the focus away from the preview.
        QCOMPARE(QApplication::focusWidget(), preview);
    }

    void keysRunTheQueryFromAnyPage_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::newRow("Ctrl+Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ControlModifier);
        // The keypad's Enter is a key code of its own and carries KeypadModifier, so a shortcut
        // for Ctrl+Return alone would not cover it.
        QTest::newRow("Ctrl+Enter of the keypad")
            << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::KeypadModifier);
        QTest::newRow("F5") << int(Qt::Key_F5) << Qt::KeyboardModifiers();
    }
    void keysRunTheQueryFromAnyPage() {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QVERIFY(QTest::qWaitForWindowActive(main()));
        auto* files = find<QTreeWidget>("lvFiles");
        files->setFocus();
        // The same key press is used twice, first where it must do nothing and then where it must
        // open the result.
        const auto press = [&] { QTest::keyClick(files, Qt::Key(key), modifiers); };
        QVERIFY(!WhileModal(
            windows_->resultWindow.get(), [] {}, press)); // no column: "Show result" is off
        addFile(QString::fromStdString(folder_->write("one.xml", "<r><i>1</i></r>").string()));
        find<QPlainTextEdit>("memXPath")->setPlainText("//i");
        addColumn("Self", "");
        // The rows were put in past the actions, so the states are refreshed by hand; otherwise
        // AShowResult could still be disabled from before.
        main()->updateControlStates();
        QVERIFY(WhileModal(
            windows_->resultWindow.get(), [] {}, press));
    }

    void enterPressesTheFocusedButton() {
        showPage(1);
        auto* functions = find<QPushButton>("btnFunctions");
        functions->setFocus();
        QTest::keyClick(functions, Qt::Key_Return);
        QVERIFY(find<QWidget>("tvFunctions")->isVisible());
        // Escape is sent to put the list away, so that the keypad's Enter has to bring it up
        // again.
        QTest::keyClick(find<QWidget>("tvFunctions"), Qt::Key_Escape);
        QTest::keyClick(functions, Qt::Key_Enter, Qt::KeypadModifier);
        QVERIFY(find<QWidget>("tvFunctions")->isVisible());

        // A button bound to an action runs it; one that is disabled does nothing.
        showPage(2);
        QVERIFY(!action("ADeleteColumn")->isEnabled());
        // No column is selected, so the action behind the button is off and the delete question
        // must not appear.
        QTest::keyClick(find<QPushButton>("btnDelCol"), Qt::Key_Return);
        QVERIFY(!MessageBoxes::takeLastShown());
        // The column dialog coming up shows that Return ran the button's action.
        QVERIFY(WhileModal(
            windows_->columnDialog.get(), [] {},
            [&] { QTest::keyClick(find<QPushButton>("btnAddCol"), Qt::Key_Return); }));
    }
};

// Supplies main with a QApplication; the moc output is included below because the Q_OBJECT class
// is declared in this .cpp.
QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
