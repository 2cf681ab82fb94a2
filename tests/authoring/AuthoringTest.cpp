/*
 * Drives the writing of a query through the real widgets: the column list with its dialog, the
 * function picker, and name completion in both the expression editor and the dialog. Modal dialogs
 * block the code that opens them, so what happens inside one is passed as a function that runs
 * from a timer while the dialog is open. Answers to file dialogs and message boxes are queued
 * before the action that asks for them. Names for completion come from a source file added through
 * the window and arrive in the background, so tests wait for them before relying on them.
 */
#include "app/WindowFixture.h"
#include "sources/NameList.h"
#include "ui/Dialogs.h"
#include "ui/MessageBoxes.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

#include <functional>

using quintarel::ColumnDialog;
using quintarel::ui::Dialogs;
using quintarel::ui::MessageBoxes;

// The tests share no state: init() builds new windows over a new folder and cleanup() drops both,
// so each one starts with an empty column list.
class AuthoringTest : public QObject, public quintarel::test::WindowFixture {
    Q_OBJECT

private:
    QTreeWidget* columns() const { return find<QTreeWidget>("lvColumns"); }
    QPlainTextEdit* memo() const { return find<QPlainTextEdit>("memXPath"); }
    QListView* mainList() const { return find<QListView>("lbCodeCompletion"); }
    // Looked up on each call and not kept, because openWindows() replaces the windows and their
    // dialogs.
    ColumnDialog* dialog() const { return windows_->columnDialog.get(); }
    template <typename T> T* inDialog(const char* name) const { return dialog()->findChild<T*>(name); }

    // Runs `act` inside the column dialog once it is open (it must close the dialog), then `start`.
    void withColumnDialog(const std::function<void()>& act, const std::function<void()>& start) {
        // A failing QVERIFY leaves only the function it stands in. Here it records the failure and
        // the calling test goes on; inside `act` it ends `act` early, and WhileModal then cancels
        // the dialog so that the test cannot hang.
        QVERIFY(WhileModal(dialog(), act, start));
    }
    // Triggering the action returns only after the click on OK has closed the dialog, so callers
    // can check the rows right away.
    void addThroughDialog(const QString& name, const QString& xpath) {
        withColumnDialog(
            [&] {
                inDialog<QLineEdit>("edtName")->setText(name);
                inDialog<QLineEdit>("edtXPath")->setText(xpath);
                QTest::mouseClick(inDialog<QPushButton>("btnOK"), Qt::LeftButton);
            },
            [&] { action("AAddColumn")->trigger(); });
    }
    // One text for each row, name=xpath, with a star when the row is selected: "Name=@Name*".
    // Comparing the list checks contents, order and selection together.
    QStringList rows() const {
        QStringList texts;
        for (int i = 0; i < columns()->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = columns()->topLevelItem(i);
            texts << item->text(0) + "=" + item->text(1) + (item->isSelected() ? "*" : "");
        }
        return texts;
    }
    // setSelected adds to what is already selected, hence the clearing first.
    void selectOnly(std::initializer_list<int> indexes) {
        columns()->clearSelection();
        for (int index : indexes)
            columns()->topLevelItem(index)->setSelected(true);
    }
    // Gives the window names to complete from, through the source list and its preview.
    void previewNames() {
        // Six different element names (Items, Item, Count, count2, Code, ITEMS2), mixed in case so
        // that sorting and matching can be checked, and two attribute names, Name and Number.
        const std::string path = folder_
                                     ->write("items.xml", "<Items><Item Name='a' Number='1'><Count>1</Count>"
                                                          "<count2/><Code/></Item><ITEMS2/></Items>")
                                     .string();
        Dialogs::setNextOpenFileNames({QString::fromStdString(path)});
        action("AAddFile")->trigger();
        // The count covers elements only. Typing before the names have arrived would find nothing
        // to offer.
        QTRY_COMPARE(main()->elementNames().names().size(), std::size_t(6));
        find<QTabWidget>("PageControl")->setCurrentIndex(1);
        memo()->setFocus();
    }
    // Reads the model, so names scrolled out of sight are included.
    QStringList shown(QListView* list) const {
        QStringList names;
        for (int row = 0; row < list->model()->rowCount(); ++row)
            names << list->model()->index(row, 0).data().toString();
        return names;
    }
    // An invalid index yields an empty text, so a list without a current entry compares as "".
    QString current(QListView* list) const { return list->currentIndex().data().toString(); }

private slots:
    void init() { openWindows(); }
    void cleanup() { closeWindows(); }

    void addAndEditThroughTheDialog() {
        addThroughDialog("", "Count"); // an empty name adds nothing
        withColumnDialog(
            [&] {
                inDialog<QLineEdit>("edtName")->setText("Ignored");
                QTest::mouseClick(inDialog<QPushButton>("btnCancel"), Qt::LeftButton);
            },
            [&] { action("AAddColumn")->trigger(); });
        // Covers both attempts: OK with an empty name, and Cancel with a name filled in.
        QCOMPARE(rows(), QStringList());
        // isHidden() tells whether the label itself was hidden, whatever page is in front;
        // isVisible() would also depend on its parents.
        QVERIFY(!find<QLabel>("lblAddColumn")->isHidden());

        addThroughDialog("Name", "@Name");
        addThroughDialog("Empty", "");
        // An empty XPath is accepted, unlike an empty name. A new row comes selected and leaves
        // the earlier selection alone, so both carry the star.
        QCOMPARE(rows(), QStringList({"Name=@Name*", "Empty=*"}));
        QVERIFY(find<QLabel>("lblAddColumn")->isHidden());
        QVERIFY(action("AShowResult")->isEnabled());
        QVERIFY(action("AMoveColumnUp")->isEnabled());

        // Edit takes the topmost selected row, opens with exactly its values, and may empty the name.
        QString seenName;
        QString seenXPath;
        // Both rows are still selected from the adding, which is what makes the choice of the
        // topmost one visible.
        withColumnDialog(
            [&] {
                seenName = inDialog<QLineEdit>("edtName")->text();
                seenXPath = inDialog<QLineEdit>("edtXPath")->text();
                QVERIFY(inDialog<QLineEdit>("edtName")->hasFocus());
                inDialog<QLineEdit>("edtName")->clear();
                inDialog<QLineEdit>("edtXPath")->setText("@Other");
                QTest::keyClick(inDialog<QLineEdit>("edtName"), Qt::Key_Return); // Enter in the name is OK
            },
            [&] { action("AEditColumn")->trigger(); });
        // Compared after the dialog has closed, from the copies taken while it was open.
        QCOMPARE(seenName, QString("Name"));
        QCOMPARE(seenXPath, QString("@Name"));
        // The edited row keeps its place and its selection, and the other row is untouched.
        QCOMPARE(rows(), QStringList({"=@Other*", "Empty=*"}));

        // A double-click with nothing selected adds; the dialog never shows its previous texts.
        columns()->clearSelection();
        withColumnDialog(
            [&] {
                seenName = inDialog<QLineEdit>("edtName")->text();
                QTest::keyClick(inDialog<QLineEdit>("edtXPath"), Qt::Key_Escape); // Escape is Cancel
                // Checked inside `act`, because WhileModal would cancel a dialog left open and so
                // hide an Escape that did nothing.
                QVERIFY(!dialog()->isVisible());
            },
            [&] { QTest::mouseDClick(columns()->viewport(), Qt::LeftButton, {}, QPoint(20, 120)); });
        // The previous use left "@Other" and an empty name, and the one before it "Empty"; a new
        // column starts blank.
        QCOMPARE(seenName, QString());
        QCOMPARE(rows(), QStringList({"=@Other", "Empty="}));
    }

    void deleteAsksAndRemovesTheSelectedRows() {
        // Rows are put straight into the list, as only deleting is under test here.
        for (const char* name : {"A", "B", "C", "D", "E"})
            columns()->addTopLevelItem(new QTreeWidgetItem({name, ""}));
        selectOnly({0, 2, 4});
        // The answer has to be there before the trigger, since the question is asked during it.
        MessageBoxes::setNextAnswer(QMessageBox::No);
        action("ADeleteColumn")->trigger();
        auto asked = MessageBoxes::takeLastShown();
        QVERIFY(asked);
        QCOMPARE(asked->text, QString("Would You like to delete selected items?"));
        QCOMPARE(asked->title, QString("Delete Column"));
        QCOMPARE(asked->icon, QMessageBox::Question);
        // No keeps all the rows. The selection stays too: the second attempt below deletes without
        // selecting again.
        QCOMPARE(columns()->topLevelItemCount(), 5);

        // The question takes its text from this label at the moment it is asked, so a changed
        // label shows in the next question.
        find<QLabel>("lblWouldYouLikeToDeleteItem")->setText("Really?");
        MessageBoxes::setNextAnswer(QMessageBox::Yes);
        action("ADeleteColumn")->trigger();
        QCOMPARE(MessageBoxes::takeLastShown()->text, QString("Really?"));
        // Rows 0, 2 and 4 (A, C, E) go. Removing them by their old indexes from the top down would
        // hit the wrong ones, as each removal shifts the rows below.
        QCOMPARE(rows(), QStringList({"B=", "D="}));
        // Nothing is selected any more, so there is nothing to delete.
        QVERIFY(!action("ADeleteColumn")->isEnabled());
    }

    void movesCarryTheSelectionMarks() {
        for (const char* name : {"A", "B", "C", "D"})
            columns()->addTopLevelItem(new QTreeWidgetItem({name, QString(name).toLower()}));
        // C goes from row 2 to 1 to 0. The second step works only because the row is still
        // selected after the first.
        selectOnly({2});
        action("AMoveColumnUp")->trigger();
        action("AMoveColumnUp")->trigger();
        QCOMPARE(rows(), QStringList({"C=c*", "A=a", "B=b", "D=d"}));
        action("AMoveColumnUp")->trigger(); // already first
        QCOMPARE(rows(), QStringList({"C=c*", "A=a", "B=b", "D=d"}));
        // The rows are now C, A, B, D, so C and A are marked. Only C moves, past A, and both marks
        // stay with their names.
        selectOnly({0, 1});
        action("AMoveColumnDown")->trigger(); // the first selected moves; the marks travel with the rows
        QCOMPARE(rows(), QStringList({"A=a*", "C=c*", "B=b", "D=d"}));
        // The last row has nowhere to go, so the order stays as it was.
        selectOnly({3});
        action("AMoveColumnDown")->trigger();
        QCOMPARE(rows(), QStringList({"A=a", "C=c", "B=b", "D=d*"}));
    }

    void functionPickerInsertsNameAndParentheses() {
        find<QTabWidget>("PageControl")->setCurrentIndex(1);
        auto* tree = find<QTreeWidget>("tvFunctions");
        auto* button = find<QPushButton>("btnFunctions");
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(tree->isVisible());
        QCOMPARE(tree->size(), QSize(297, 243));
        // On the first opening a group heading is current, not a function, so Return right away
        // has nothing to insert.
        QCOMPARE(tree->currentItem()->text(0), QString("Number functions"));
        QVERIFY(tree->topLevelItem(0)->isExpanded() && tree->topLevelItem(1)->isExpanded());
        // Both corners are mapped to the main window so they can be compared: the tree opens flush
        // with the button's left edge, 4 pixels below it.
        QCOMPARE(tree->mapTo(main(), QPoint(0, 0)), button->mapTo(main(), QPoint(0, button->height() + 4)));

        QTest::keyClick(tree, Qt::Key_Return); // a group inserts nothing
        QVERIFY(tree->isVisible());
        QCOMPARE(memo()->toPlainText(), QString());

        memo()->setPlainText("//a[REPLACED]");
        QTextCursor cursor = memo()->textCursor();
        // "//a[" is 4 characters and "REPLACED" 8, so the selection runs from 4 to 12 and covers
        // just that word.
        cursor.setPosition(4);
        cursor.setPosition(12, QTextCursor::KeepAnchor);
        memo()->setTextCursor(cursor);
        // The tree is still open, because Return on the group did not close it.
        tree->setCurrentItem(tree->topLevelItem(1)->child(7)); // "substring-before ( string, before ) "
        QTest::keyClick(tree, Qt::Key_Return);
        QVERIFY(!tree->isVisible());
        // The selection is replaced by the name and an empty pair of parentheses; the argument
        // names and the trailing space shown in the tree are left out.
        QCOMPARE(memo()->toPlainText(), QString("//a[substring-before()]"));
        // Shows where the caret was left: between the parentheses, ready for the arguments.
        QTest::keyClicks(memo(), "x");
        QCOMPARE(memo()->toPlainText(), QString("//a[substring-before(x)]"));

        QTest::mouseClick(button, Qt::LeftButton);
        // The picker reopens on the function used last.
        QCOMPARE(tree->currentItem()->text(0), QString("substring-before ( string, before ) "));
        QTest::mouseClick(button, Qt::LeftButton); // the button closes it again
        QVERIFY(!tree->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
        QTest::keyClick(tree, Qt::Key_Escape);
        QVERIFY(!tree->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
        QTest::keyClick(memo(), Qt::Key_Escape); // Escape in the editor closes it too
        QVERIFY(!tree->isVisible());
    }

    void functionPickerOffersMoreFunctions() {
        find<QTabWidget>("PageControl")->setCurrentIndex(1);
        auto* tree = find<QTreeWidget>("tvFunctions");
        QTest::mouseClick(find<QPushButton>("btnFunctions"), Qt::LeftButton);
        QCOMPARE(tree->topLevelItemCount(), 3);
        QTreeWidgetItem* more = tree->topLevelItem(2);
        QCOMPARE(more->text(0), QString("More functions"));
        QVERIFY(more->isExpanded());
        // The texts of one group's direct children, in the order shown.
        const auto texts = [](QTreeWidgetItem* group) {
            QStringList shown;
            for (int i = 0; i < group->childCount(); ++i)
                shown << group->child(i)->text(0);
            return shown;
        };
        QVERIFY(texts(more).contains("ends-with ( string, substring )"));
        // A function of the third group is not mixed into the second, which keeps its ten entries.
        QVERIFY(!texts(tree->topLevelItem(1)).contains("ends-with ( string, substring )"));
        QCOMPARE(texts(tree->topLevelItem(1)).size(), 10);

        const int matches = static_cast<int>(texts(more).indexOf("matches ( string, pattern, flags )"));
        // indexOf gives -1 for a missing text, and child(-1) is null, so this has to stand before
        // the uses of child(matches).
        QVERIFY(matches >= 0);
        QVERIFY(!more->child(matches)->toolTip(0).isEmpty());
        tree->setCurrentItem(more->child(matches));
        QTest::keyClick(tree, Qt::Key_Return);
        QVERIFY(!tree->isVisible());
        QCOMPARE(memo()->toPlainText(), QString("matches()"));
        // "matches()" has 9 characters; position 8 is just before the closing parenthesis.
        QCOMPARE(memo()->textCursor().position(), 8);
    }

    void completionInTheExpressionEditor() {
        previewNames();
        QTest::keyClick(memo(), Qt::Key_Up); // arrows in an empty editor open nothing
        QVERIFY(!mainList()->isVisible());
        // A slash alone is enough to open the list, with all element names on offer and the first
        // one current.
        QTest::keyClicks(memo(), "/");
        QVERIFY(mainList()->isVisible());
        QCOMPARE(mainList()->size(), QSize(200, 200));
        // Sorted without regard to case: count2 stands after Count and ITEMS2 after Items.
        QCOMPARE(shown(mainList()), QStringList({"Code", "Count", "count2", "Item", "Items", "ITEMS2"}));
        QCOMPARE(current(mainList()), QString("Code"));
        QTest::keyClicks(memo(), "/it");
        // The part typed after the last slash, "it", filters by the beginning of the name, again
        // without regard to case.
        QCOMPARE(shown(mainList()), QStringList({"Item", "Items", "ITEMS2"}));
        // Already on the first entry, so Up stays there and does not wrap to the end.
        QTest::keyClick(memo(), Qt::Key_Up);
        QCOMPARE(current(mainList()), QString("Item"));
        // Three steps down in a list of three: the last one has no effect.
        QTest::keyClick(memo(), Qt::Key_Down);
        QTest::keyClick(memo(), Qt::Key_Down);
        QTest::keyClick(memo(), Qt::Key_Down);
        QCOMPARE(current(mainList()), QString("ITEMS2"));
        QCOMPARE(memo()->textCursor().position(), 4); // the arrows did not move the caret
        QTest::keyClick(memo(), Qt::Key_Shift);       // releasing another key refilters from the first entry
        QCOMPARE(current(mainList()), QString("Item"));
        QTest::keyClick(memo(), Qt::Key_Return);
        QVERIFY(!mainList()->isVisible());
        // The partial "it" is replaced, giving "//Item" and not "//itItem".
        QCOMPARE(memo()->toPlainText(), QString("//Item")); // no line break typed

        // After an @ the list offers attribute names instead of element names.
        QTest::keyClicks(memo(), "[@n");
        QCOMPARE(shown(mainList()), QStringList({"Name", "Number"}));
        QTest::keyClick(memo(), Qt::Key_Escape);
        QVERIFY(!mainList()->isVisible());
        QTest::keyClick(memo(), Qt::Key_Return); // closed: a line break as usual
        QCOMPARE(memo()->toPlainText(), QString("//Item[@n\n"));

        // Accepting keeps the text after the caret.
        memo()->setPlainText("//Item/Co]tail");
        QTextCursor cursor = memo()->textCursor();
        // "//Item/Co" is 9 characters, so the caret stands between the partial name and "]tail".
        cursor.setPosition(9);
        memo()->setTextCursor(cursor);
        // The slash and the Backspace leave the text as it was, but the keys make the list open
        // and filter by the "Co" before the caret.
        QTest::keyClicks(memo(), "/");
        QTest::keyClick(memo(), Qt::Key_Backspace);
        QCOMPARE(shown(mainList()), QStringList({"Code", "Count", "count2"}));
        // From Code to Count, so that the accepted name is not simply the first one.
        QTest::keyClick(memo(), Qt::Key_Down);
        QTest::keyClick(memo(), Qt::Key_Return);
        QCOMPARE(memo()->toPlainText(), QString("//Item/Count]tail"));

        // A page change closes the list.
        QTest::keyClicks(memo(), "/");
        // Makes sure the list is open first; otherwise the check after the page change would prove
        // nothing.
        QVERIFY(mainList()->isVisible());
        find<QTabWidget>("PageControl")->setCurrentIndex(0);
        QVERIFY(!mainList()->isVisible());
    }

    void completionInTheColumnDialog() {
        previewNames();
        find<QTabWidget>("PageControl")->setCurrentIndex(2);
        // The dialog's list has the same object name as the main window's, so it is looked up
        // under the dialog.
        auto list = [&] { return inDialog<QListView>("lbCodeCompletion"); };
        QStringList offered;
        withColumnDialog(
            [&] {
                auto* xpath = inDialog<QLineEdit>("edtXPath");
                xpath->setFocus();
                QTest::keyClicks(xpath, "@N"); // the partial word is replaced, not added to
                // Kept for a check after the dialog has closed, as the list changes with what is
                // typed next.
                offered = shown(list());
                QCOMPARE(list()->width(), 161);
                // Whole inside the dialog and clear of the line being written.
                const QRect place = list()->geometry();
                // Mapped into the dialog's coordinates to be comparable with the list's geometry.
                const QRect line(xpath->mapTo(dialog(), QPoint(0, 0)), xpath->size());
                QVERIFY2(
                    dialog()->rect().contains(place) && !place.intersects(line),
                    qPrintable(
                        QString("%1,%2 %3x%4").arg(place.x()).arg(place.y()).arg(place.width()).arg(place.height())));
                // Room for six rows even though only two names are offered.
                QVERIFY(place.height() >= 6 * list()->sizeHintForRow(0));
                // The same key does two things: with the list open it accepts the current name,
                // with the list closed, as further down, it presses OK.
                QTest::keyClick(xpath, Qt::Key_Return); // open: takes the name, the dialog stays
                QVERIFY(dialog()->isVisible());
                QCOMPARE(xpath->text(), QString("@Name"));
                QTest::keyClicks(xpath, "/");
                // The slash has opened the list again. If this Escape reached the dialog, it would
                // cancel the whole column.
                QTest::keyClick(xpath, Qt::Key_Escape, Qt::ShiftModifier); // closes only the list
                QVERIFY(dialog()->isVisible());
                QVERIFY(!list()->isVisible());
                inDialog<QLineEdit>("edtName")->setText("N");
                QTest::keyClick(xpath, Qt::Key_Return); // closed: OK
                QVERIFY(!dialog()->isVisible());
            },
            [&] { action("AAddColumn")->trigger(); });
        QCOMPARE(offered, QStringList({"Name", "Number"}));
        // The slash typed before the list was closed stays in the expression.
        QCOMPARE(rows(), QStringList({"N=@Name/*"}));
    }

    void namesThatArriveLaterReachAnOpenListAndAnOpenDialog() {
        // The names of an added file are gathered in the background; they arrive while events run.
        auto addFile = [&](const char* name, const char* xml) {
            Dialogs::setNextOpenFileNames({QString::fromStdString(folder_->write(name, xml).string())});
            action("AAddFile")->trigger();
            // Shows that the names are not there yet when the action returns, so what follows
            // really tests a late arrival. It holds for the second file as well: adding it drops
            // the names of the first.
            QVERIFY(main()->elementNames().names().empty());
        };
        addFile("late.xml", "<Root><Item Name='a'/></Root>");
        find<QTabWidget>("PageControl")->setCurrentIndex(1);
        memo()->setFocus();
        QTRY_VERIFY(memo()->hasFocus());
        QTest::keyClicks(memo(), "/");
        QVERIFY(!mainList()->isVisible()); // nothing to offer yet
        // No key is pressed in between: the arrival of the names opens the list for the slash
        // already typed.
        QTRY_VERIFY(mainList()->isVisible());
        QCOMPARE(shown(mainList()), QStringList({"Item", "Root"}));
        QTest::keyClick(memo(), Qt::Key_Escape);

        addFile("later.xml", "<Other Code='1' Count='2'/>");
        find<QTabWidget>("PageControl")->setCurrentIndex(2);
        QStringList offered;
        withColumnDialog(
            [&] {
                auto* xpath = inDialog<QLineEdit>("edtXPath");
                xpath->setFocus();
                QTRY_VERIFY(xpath->hasFocus());
                QTest::keyClicks(xpath, "@C");
                // Waiting runs the event loop inside the open dialog, which lets the names arrive
                // there.
                QTRY_VERIFY(inDialog<QListView>("lbCodeCompletion")->isVisible());
                offered = shown(inDialog<QListView>("lbCodeCompletion"));
            },
            [&] { action("AAddColumn")->trigger(); });
        // Only the second file's attributes are offered. No column is added: `act` leaves the
        // dialog open and WhileModal cancels it.
        QCOMPARE(offered, QStringList({"Code", "Count"}));
    }

    void enterPressesTheDialogsFocusedButton() {
        withColumnDialog(
            [&] {
                inDialog<QLineEdit>("edtName")->setText("Kept");
                // Sent to Cancel itself. Were Return to mean OK wherever the focus is, the column
                // "Kept" would be added.
                QTest::keyClick(inDialog<QPushButton>("btnCancel"), Qt::Key_Return);
                QVERIFY(!dialog()->isVisible());
            },
            [&] { action("AAddColumn")->trigger(); });
        QCOMPARE(rows(), QStringList());
        withColumnDialog(
            [&] {
                inDialog<QLineEdit>("edtName")->setText("Kept");
                // The Enter key of the number pad is a different key code from Return and has to
                // press the button too.
                QTest::keyClick(inDialog<QPushButton>("btnOK"), Qt::Key_Enter, Qt::KeypadModifier);
                QVERIFY(!dialog()->isVisible());
            },
            [&] { action("AAddColumn")->trigger(); });
        // A single row: the cancelled attempt left nothing behind.
        QCOMPARE(rows(), QStringList({"Kept=*"}));
    }
};

QTEST_MAIN(AuthoringTest)
#include "AuthoringTest.moc"
