/*
 * Drives the main window by mouse and keys and checks what ends up in the row expression, the
 * column list, the clipboard and the result window. Files are loaded with open, which waits until
 * the preview has all its lines, because clickOn and pointAt compute positions from the lines
 * shown. suggest and showResult wrap the windows that come up on a click and do their work while
 * those are open. Message box answers and dialog input are set before the step that asks for them.
 */
#include "app/WindowFixture.h"
#include "sources/CodeView.h"
#include "ui/Dialogs.h"
#include "ui/MessageBoxes.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>

using quintarel::CodeView;
using quintarel::ui::Dialogs;
using quintarel::ui::MessageBoxes;

// The way from a document to a query without writing XPath: the preview's element at the caret
// gives the rows, a column or its path; "Suggest columns" proposes the rows' attributes and
// children; a line under the expression counts its rows while one types.
class QueryFromDocumentTest : public QObject, public quintarel::test::WindowFixture {
    Q_OBJECT

private:
    static constexpr const char* kShop = "<Shop>\n"
                                         "  <Name>Corner</Name>\n"
                                         "  <Items>\n"
                                         "    <Item id=\"1\"><Title>A</Title><Tag>x</Tag><Tag>y</Tag></Item>\n"
                                         "    <Item id=\"2\"><Title>B</Title><Price>3</Price></Item>\n"
                                         "  </Items>\n"
                                         "  <Title>Not a row</Title>\n"
                                         "</Shop>\n";

    CodeView* view() const { return find<CodeView>("memPreview"); }
    QPlainTextEdit* editor() const { return find<QPlainTextEdit>("memXPath"); }
    QTreeWidget* columnList() const { return find<QTreeWidget>("lvColumns"); }

    // Adds the file and waits for the preview to show it whole.
    void open(const QString& path) {
        main()->addFilesFromOutside({path});
        // The path tells the new document from one shown before. The second wait is for the rest
        // of the lines, as the index may still be growing when the text first appears.
        QTRY_VERIFY(view()->text() != nullptr && view()->text()->path() == path.toStdString());
        QTRY_VERIFY(view()->text()->index().complete() && view()->lineCount() == view()->text()->index().lineCount());
    }
    QString write(const char* name, const std::string& text) {
        return QString::fromStdString(folder_->write(name, text).string());
    }

    // Where the view paints a line's (in sight) column: past the line numbers and the gap.
    QPoint pointAt(std::uint64_t line, qsizetype column) const {
        const QFontMetrics metrics = view()->fontMetrics();
        const int width = metrics.horizontalAdvance(QLatin1Char('9'));
        const int digits = static_cast<int>(QString::number(view()->lineCount()).size());
        return {8 + width * digits + 4 + static_cast<int>(column) * width + width / 2,
                static_cast<int>(line - view()->firstVisibleLine()) * metrics.height() + metrics.height() / 2};
    }
    // Clicks (with `button`) on the second character of the first line holding `marker`.
    void clickOn(const QString& marker, Qt::MouseButton button = Qt::LeftButton) {
        // indexOf gives -1 on a line without the marker. The click lands one column past the
        // marker's start, which for a tag is the first letter of its name and not the bracket at
        // its edge.
        for (std::uint64_t line = 0; line < view()->lineCount(); ++line)
            if (const qsizetype column = view()->lineText(line).indexOf(marker); column >= 0) {
                QTest::mouseClick(view()->viewport(), button, {}, pointAt(line, column + 1));
                return;
            }
        QFAIL(qPrintable("no line holds " + marker));
    }
    QString lastColumn() const {
        // On an empty list the index is -1 and topLevelItem returns null, which becomes an empty
        // string.
        const QTreeWidgetItem* last = columnList()->topLevelItem(columnList()->topLevelItemCount() - 1);
        return last == nullptr ? QString() : last->text(0) + "=" + last->text(1);
    }
    QStringList columns() const {
        QStringList all;
        for (int i = 0; i < columnList()->topLevelItemCount(); ++i)
            all << columnList()->topLevelItem(i)->text(0) + "=" + columnList()->topLevelItem(i)->text(1);
        return all;
    }
    QDialog* suggestDialog() const { return main()->findChild<QDialog*>("dlgSuggestColumns"); }

    // Opens "Suggest columns" by its button and runs `act` in the dialog; false when none opened.
    bool suggest(const std::function<void(QDialog*)>& act) {
        find<QTabWidget>("PageControl")->setCurrentIndex(2);
        // The dialog doesn't exist before the click, so a lookup is passed and not a pointer;
        // showResult can pass its window directly because that is there already.
        return WhileModal([this] { return suggestDialog(); }, [&] { act(suggestDialog()); },
                          [&] { QTest::mouseClick(find<QPushButton>("btnSuggestColumns"), Qt::LeftButton); });
    }
    // The result's cells, a row per line, after "Show result".
    QStringList showResult() {
        QStringList rows;
        WhileModal(
            windows_->resultWindow.get(),
            [&] {
                // Column 0 isn't one of the query's columns and is left out. Empty cells keep
                // their place between the bars, so a row without a Tag reads "2|B||3".
                const auto* model = windows_->resultWindow->findChild<QTableView*>("lvResult")->model();
                for (int row = 0; row < model->rowCount(); ++row) {
                    QStringList cells;
                    for (int column = 1; column < model->columnCount(); ++column)
                        cells << model->index(row, column).data().toString();
                    rows << cells.join("|");
                }
            },
            [&] { QTest::mouseClick(find<QPushButton>("btnShowResult"), Qt::LeftButton); });
        return rows;
    }

private slots:
    // Qt Test calls init before and cleanup after each test function, so each one starts with
    // newly opened windows.
    void init() { openWindows(); }
    void cleanup() { closeWindows(); }

    void theElementAtTheCaretGivesTheRowsAColumnOrItsPath() {
        open(write("shop.xml", kShop));
        struct Case {
            const char* rows;   // the row expression before
            const char* marker; // clicked on
            int key;            // with Ctrl
            const char* rowsAfter;
            const char* column;  // the last column after
            const char* copied;  // the clipboard after
            const char* message; // the start of the error told
        };
        // Name lies beside Items, so from an Item the path climbs two levels to Shop: ../../Name.
        // The second Tag of its Item becomes Tag[2]. count(//Item) yields a number and //Nothing
        // no row, so a relative path has nothing to start from and the column list must stay as it
        // was.
        const Case cases[] = {
            {"", "<Item id=\"2\"", Qt::Key_R, "//Item", "", "", ""},
            {"", "<Tag>y", Qt::Key_R, "//Tag", "", "", ""},
            {"//Items/Item", "<Price>", Qt::Key_L, "//Items/Item", "Price=Price", "", ""},
            {"//Items/Item", "id=\"1\"", Qt::Key_L, "//Items/Item", "id=@id", "", ""},
            {"//Items/Item", "<Tag>y", Qt::Key_L, "//Items/Item", "Tag 2=Tag[2]", "", ""},
            {"//Items/Item", "<Name>", Qt::Key_L, "//Items/Item", "Name=../../Name", "", ""},
            {"count(//Item)", "<Price>", Qt::Key_L, "count(//Item)", "", "", "\"Column from here\" needs"},
            {"//Nothing", "<Price>", Qt::Key_L, "//Nothing", "", "", "The row expression \"//Nothing\" selects no"},
            {"", "<Title>B", Qt::Key_C, "", "", "/Shop/Items/Item[2]/Title", ""},
        };
        for (const Case& c : cases) {
            // Each case starts with the single column Tag=Tag[1]. It shows whether a column was
            // added, and it occupies the name Tag, so the column for the second tag has to be
            // called "Tag 2".
            columnList()->clear();
            columnList()->addTopLevelItem(new QTreeWidgetItem({"Tag", "Tag[1]"}));
            editor()->setPlainText(c.rows);
            QGuiApplication::clipboard()->clear();
            clickOn(c.marker);
            // Set before the key press, since a message box would come up while the key is still
            // being handled.
            MessageBoxes::setNextAnswer(QMessageBox::Ok);
            QTest::keyClick(view(), static_cast<Qt::Key>(c.key),
                            c.key == Qt::Key_C ? Qt::ControlModifier | Qt::ShiftModifier : Qt::ControlModifier);
            const auto told = MessageBoxes::takeLastShown();
            const QString where = QString("%1 at %2").arg(c.rows, c.marker);
            QVERIFY2(told ? told->text.startsWith(c.message) : *c.message == '\0',
                     qPrintable(where + (told ? " told: " + told->text : " told nothing")));
            QCOMPARE(editor()->toPlainText(), QString(c.rowsAfter));
            // An empty expected column means that nothing was added: the starting column is still
            // the last.
            QVERIFY2(lastColumn() == (*c.column ? QString(c.column) : "Tag=Tag[1]"),
                     qPrintable(where + " gave the column " + lastColumn()));
            QCOMPARE(QGuiApplication::clipboard()->text(), QString(c.copied));
        }
    }

    void theContextMenuActsWhereItWasOpenedAndCtrlGLeadsToALinesFirstTag() {
        open(write("shop.xml", kShop));
        clickOn("<Price>", Qt::RightButton);
        QStringList offered;
        // The menu runs its own event loop inside sendEvent below. The timer is set first so that
        // it fires in that loop; code placed after sendEvent would run when the menu has already
        // closed.
        QTimer::singleShot(0, this, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (menu == nullptr)
                return;
            for (const QAction* item : menu->actions())
                offered << item->text() + " " + item->shortcut().toString();
            QTest::keyClick(menu, Qt::Key_Down);
            QTest::keyClick(menu, Qt::Key_Return);
        });
        QContextMenuEvent asked(QContextMenuEvent::Mouse, pointAt(4, 40),
                                view()->viewport()->mapToGlobal(pointAt(4, 40)));
        QApplication::sendEvent(view()->viewport(), &asked);
        QCOMPARE(offered, QStringList({"Rows like this Ctrl+R", "Column from here Ctrl+L", "Copy XPath Ctrl+Shift+C"}));
        QCOMPARE(editor()->toPlainText(), QString("//Price"));

        // The dialog counts lines from 1, so 4 is the first Item's line. The caret was in a Price
        // before, so //Item shows that it moved to the line's first tag.
        Dialogs::setNextInputText("4");
        main()->activateWindow();
        QTRY_VERIFY(main()->isActiveWindow());
        view()->setFocus();
        QTest::keyClick(view(), Qt::Key_G, Qt::ControlModifier);
        QTest::keyClick(view(), Qt::Key_R, Qt::ControlModifier);
        QCOMPARE(editor()->toPlainText(), QString("//Item"));
    }

    void theCaretReachesAnElementByKeysAlone() {
        open(write("shop.xml", kShop));
        main()->activateWindow();
        QTRY_VERIFY(main()->isActiveWindow());
        view()->setFocus();
        QTest::keyClick(view(), Qt::Key_Home, Qt::ControlModifier);
        for (int i = 0; i < 4; ++i)
            QTest::keyClick(view(), Qt::Key_Down);
        // From the end of `    <Item id="2"><Title>B</Title><Price>3</Price></Item>` into `<Price>`.
        QTest::keyClick(view(), Qt::Key_End);
        // The line has 56 characters, so 22 steps left of its end is column 34, the P of the Price
        // tag that starts at 33.
        for (int i = 0; i < 22; ++i)
            QTest::keyClick(view(), Qt::Key_Left);
        QCOMPARE(view()->caret(), std::make_pair(std::uint64_t{4}, std::uint64_t{34}));
        QTest::keyClick(view(), Qt::Key_R, Qt::ControlModifier);
        QCOMPARE(editor()->toPlainText(), QString("//Price"));
    }

    void suggestColumnsOffersTheFirstRowsAttributesAndChildren() {
        open(write("shop.xml", kShop));
        editor()->setPlainText("//Items/Item");
        columnList()->addTopLevelItem(new QTreeWidgetItem({"Title", "Title"}));
        QStringList offered;
        QVERIFY(suggest([&](QDialog* dialog) {
            auto* list = dialog->findChild<QTreeWidget*>("lvSuggestedColumns");
            for (int i = 0; i < list->topLevelItemCount(); ++i)
                offered << list->topLevelItem(i)->text(0) + "=" + list->topLevelItem(i)->text(1);
            // By keys: the third one (Tag) left out, repeated children joined.
            QTest::keyClick(list, Qt::Key_Down);
            QTest::keyClick(list, Qt::Key_Down);
            QTest::keyClick(list, Qt::Key_Space);
            auto* join = dialog->findChild<QCheckBox*>("cbJoinRepeated");
            join->setFocus();
            QTest::keyClick(join, Qt::Key_Space);
            QTest::keyClick(dialog, Qt::Key_Return);
        }));
        // Tag is shown as Tag[1] because the first Item has two. Price comes from the second Item
        // alone and stands last, as it is the last to appear. The Title already in the list stays,
        // and the suggested one comes in as "Title 2".
        QCOMPARE(offered, QStringList({"id=@id", "Title=Title", "Tag=Tag[1]", "Price=Price"}));
        QCOMPARE(columns(), QStringList({"Title=Title", "id=@id", "Title 2=Title", "Price=Price"}));

        columnList()->clear();
        QVERIFY(suggest([&](QDialog* dialog) {
            auto* join = dialog->findChild<QCheckBox*>("cbJoinRepeated");
            // Clicks near the left edge, on the box itself, as the middle of a wide check box can
            // lie beyond its text.
            QTest::mouseClick(join, Qt::LeftButton, {}, QPoint(8, join->height() / 2));
            QTest::keyClick(dialog, Qt::Key_Return);
        }));
        QCOMPARE(columns(), QStringList({"id=@id", "Title=Title", "Tag=string-join(Tag, ', ')", "Price=Price"}));
        // The first Item has no Price and the second no Tag; both still give a full row with an
        // empty cell.
        QCOMPARE(showResult(), QStringList({"1|A|x, y|", "2|B||3"}));
    }

    void suggestColumnsSaysWhyItHasNothingToOffer() {
        struct Case {
            const char* rows;
            const char* told;
        };
        // "//Item[" has 7 characters, so the error at character 8 is where the rest after the
        // bracket is missing. //Items does select a row, but its children hold elements and no
        // text of their own.
        const Case cases[] = {
            {"//Nothing", "The row expression selects nothing in \"shop.xml\"."},
            {"//Item[", "Row expression: Invalid expression at character 8 of the expression \"//Item[\"."},
            {"//Items", "The rows in \"shop.xml\" have no attributes and no child elements with text."},
        };
        open(write("shop.xml", kShop));
        for (const Case& c : cases) {
            editor()->setPlainText(c.rows);
            MessageBoxes::setNextAnswer(QMessageBox::Ok);
            QVERIFY2(!suggest([](QDialog*) {}), c.rows);
            const auto told = MessageBoxes::takeLastShown();
            QVERIFY2(told && told->text == c.told,
                     qPrintable(QString(c.rows) + ": " + (told ? told->text : "nothing")));
        }
        QVERIFY(columns().isEmpty());
    }

    void suggestColumnsReadsTheClipboardSource() {
        QGuiApplication::clipboard()->setText("<r><p n='1'>a</p><p n='2'>b</p></r>");
        choose(find<QRadioButton>("rbClipboard"));
        QTRY_VERIFY(view()->text() != nullptr && view()->lineCount() == 1);
        clickOn("<p n='2'");
        QTest::keyClick(view(), Qt::Key_R, Qt::ControlModifier);
        QCOMPARE(editor()->toPlainText(), QString("//p"));
        // The row is p itself and has text, so its own content is offered as the column p=. after
        // the attribute n.
        QVERIFY(suggest([](QDialog* dialog) { QTest::keyClick(dialog, Qt::Key_Return); }));
        QCOMPARE(columns(), QStringList({"n=@n", "p=."}));
        QTRY_COMPARE(find<QLabel>("lblRowCount")->text(), QString("2 rows in Clipboard"));
    }

    void theCountLineFollowsTheExpressionAsOneTypes() {
        // The 1234 rows bring out the thousands separator, and the one j element the singular "1
        // row".
        std::string many = "<r>";
        for (int i = 0; i < 1234; ++i)
            many += "<i/>";
        open(write("many.xml", many + "<j/></r>"));
        auto* count = find<QLabel>("lblRowCount");
        auto* problem = find<QLabel>("lblRowCountProblem");
        editor()->setFocus();
        QTest::keyClicks(editor(), "//i");
        QTRY_COMPARE(count->text(), QString("1,234 rows in many.xml"));
        QTest::keyClick(editor(), Qt::Key_BracketLeft);
        QTRY_VERIFY(!problem->isHidden());
        QCOMPARE(problem->text(), QString("Invalid expression at character 5 of the expression \"//i[\"."));
        QVERIFY(count->isHidden());
        // The two key presses take away "[" and "i"; with the j typed next the expression is //j,
        // and the error label gives way to the count.
        QTest::keyClick(editor(), Qt::Key_Backspace);
        QTest::keyClick(editor(), Qt::Key_Backspace);
        QTest::keyClicks(editor(), "j");
        QTRY_COMPARE(count->text(), QString("1 row in many.xml"));
        QVERIFY(problem->isHidden());
    }

    // From a file to a result without typing XPath: the caret on a row, its kind as the rows,
    // the suggested columns, the result. On the example and on a file a Debian package installs.
    void aFileBecomesAResultWithoutWritingXPath() {
        struct Case {
            QString file;
            const char* row;   // a piece of a line of a row element
            const char* rows;  // what "Rows like this" gives
            const char* first; // the result's first row
        };
        const QString metainfo = "/usr/share/metainfo/org.freedesktop.appstream.cli.metainfo.xml";
        if (!QFileInfo::exists(metainfo))
            QSKIP("the appstream package's metainfo file is not installed (scripts/install-deps.sh installs it)");
        const Case cases[] = {
            {QUINTAREL_EXAMPLES "/catalog.xml", "<Item Name=\"Tea set\"", "//Item",
             "Samovar|S-100|3|12500.00|Самовар медный, 5 л"},
            {metainfo, "<summary>An utility", "//summary", "An utility to work with AppStream metadata|"},
        };
        for (const Case& c : cases) {
            // Windows are opened anew for each file, as columns added for the first would
            // otherwise mix into the second result.
            openWindows();
            open(c.file);
            for (std::uint64_t line = 0; line < view()->lineCount(); ++line)
                if (view()->lineText(line).contains(c.row)) {
                    // The Ctrl+G dialog counts lines from 1, the view from 0.
                    Dialogs::setNextInputText(QString::number(line + 1));
                    break;
                }
            view()->setFocus();
            QTest::keyClick(view(), Qt::Key_G, Qt::ControlModifier);
            QTest::keyClick(view(), Qt::Key_R, Qt::ControlModifier);
            QCOMPARE(editor()->toPlainText(), QString(c.rows));
            QVERIFY(suggest([](QDialog* dialog) { QTest::keyClick(dialog, Qt::Key_Return); }));
            const QStringList result = showResult();
            QVERIFY2(!result.isEmpty() && result.first() == QString::fromUtf8(c.first),
                     qPrintable(c.file + ": " + (result.isEmpty() ? QString("no rows") : result.first())));
        }
    }
};

QTEST_MAIN(QueryFromDocumentTest)
#include "QueryFromDocumentTest.moc"
