/*
 * Drives the application's windows through the file list, the preview and the choice of source,
 * and checks what the widgets then show. The helpers write files into the fixture's folder and
 * read the list back column by column. An answer for a file dialog or message box is set before
 * the action that opens it, since a modal box would otherwise wait for a user. Previews and name
 * lists need not be ready when an action returns, so the tests poll for them with QTRY_COMPARE or
 * shownText().
 */
#include "app/WindowFixture.h"
#include "sources/CodeView.h"
#include "sources/NameList.h"
#include "sources/XmlPreview.h"
#include "ui/Dialogs.h"
#include "ui/MessageBoxes.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDropEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QListView>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>

#include <filesystem>
#include <memory>

using quintarel::ui::Dialogs;
using quintarel::ui::MessageBoxes;

// Qt Test runs each private slot as a test, apart from init and cleanup, which it calls around
// every one of them. Helpers therefore have to stay in the plain private section above the slots.
class FileListTest : public QObject, public quintarel::test::WindowFixture {
    Q_OBJECT

private:
    QTreeWidget* files() const { return find<QTreeWidget>("lvFiles"); }
    QString write(const QString& name, const QByteArray& text) const {
        return QString::fromStdString(folder_->write(name.toStdString(), text.toStdString()).string());
    }
    // The names must be set before the trigger, because the action asks for them at once. An empty
    // list stands for a cancelled dialog.
    void add(const QStringList& chosen) {
        Dialogs::setNextOpenFileNames(chosen);
        action("AAddFile")->trigger();
    }
    QStringList column(int index) const {
        QStringList texts;
        for (int i = 0; i < files()->topLevelItemCount(); ++i)
            texts << files()->topLevelItem(i)->text(index);
        return texts;
    }
    // One character for each entry in list order, "x" for checked and "-" for unchecked, so that a
    // whole list compares as one short string.
    QString checks() const {
        QString marks;
        for (int i = 0; i < files()->topLevelItemCount(); ++i)
            marks += files()->topLevelItem(i)->checkState(0) == Qt::Checked ? 'x' : '-';
        return marks;
    }
    QStringList names(const quintarel::NameList& list) const {
        QStringList texts;
        for (const std::string& name : list.names())
            texts << QString::fromStdString(name);
        return texts;
    }
    // Waits until the preview has indexed its text, as the line count is not final before that. On
    // a timeout the result is empty and the caller's comparison fails. Lines are joined with a
    // line feed, whatever ended them in the file.
    QString shownText() const {
        const auto* preview = find<quintarel::XmlPreview>("xmlPreview");
        if (!QTest::qWaitFor([&] { return preview->isIndexed(); }))
            return {};
        const auto* view = find<quintarel::CodeView>("memPreview");
        QStringList lines;
        for (std::uint64_t line = 0; line < view->lineCount(); ++line)
            lines << view->lineText(line);
        return lines.join('\n');
    }

private slots:
    void init() { openWindows(); }
    void cleanup() { closeWindows(); }

    void addsNumberedCheckedEntriesAndSkipsDuplicates() {
        const QString a = write("a.xml", "<a/>");
        const QString b = write("b.xml", "<b/>");
        add({a, b});
        QCOMPARE(column(0), QStringList({"1", "2"}));
        QCOMPARE(column(1), QStringList({a, b}));
        QCOMPARE(checks(), QString("xx"));
        // The last digit must be even: the seconds of the time shown go in steps of two.
        QVERIFY(
            QRegularExpression("^\\d{4}\\.\\d\\d\\.\\d\\d \\d\\d.\\d\\d.\\d[02468]$").match(column(2)[0]).hasMatch());
        QCOMPARE(find<QLabel>("lblFile")->text(), QString("[ %1 ]").arg(a));

        files()->topLevelItem(1)->setSelected(true);
        const QString c = write("sub/c.xml", "<c/>");
        const QString d = write("d.xml", "<d/>");
        // Numbers count places in the choice, not in the list. Here c is 1, the repeated a uses up
        // 2 without a new entry, and d is 3.
        add({c, a, d}); // the second is already listed
        QCOMPARE(column(0), QStringList({"1", "2", "1", "3"}));
        QCOMPARE(find<QLabel>("lblFile")->text(), QString("[ %1 ]").arg(a)); // the first selected entry
        QVERIFY(files()->topLevelItem(0)->isSelected());
        QVERIFY(files()->topLevelItem(1)->isSelected());

        Dialogs::setNextOpenFileNames({});
        action("AAddFile")->trigger();
        QCOMPARE(files()->topLevelItemCount(), 4);
    }

    // A file's number is its place among the files chosen at once: "№" widens for the largest.
    void theNumberColumnShowsFiveDigits() {
        const QString a = write("a.xml", "<a/>");
        const QString b = write("b.xml", "<b/>");
        // The 9999 copies of a collapse into one entry but still count, so b gets the number 10000
        // and the test needs just two files.
        QStringList chosen(9999, a);
        add(chosen << b);
        QCOMPARE(column(0), QStringList({"1", "10000"}));
        const int indicator = files()->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, files());
        // The column holds the check box as well as the number, so the width must cover both and a
        // small margin.
        QVERIFY(files()->columnWidth(0) >= indicator + files()->fontMetrics().horizontalAdvance("10000") + 6);
    }

    void filesHandedOverAtStartComeAfterTheRestoredOnesAndFoldersGiveTheirXmlFiles() {
        const QString a = write("a.xml", "<a/>");
        add({a});
        main()->close(); // keeps the list for the next start, which restores it
        openWindows();
        const QString m = write("d/sub/m.xml", "<m/>");
        const QString z = write("d/z.XML", "<z/>");
        write("d/notes.txt", "x");
        const QString b = write("b.xml", "<b/>");
        // The first path is already in the list through the restored entry, yet it counts as
        // number 1, so the new files begin at 2. The folder is given as "d/sub/..", and its files
        // must still come out under their plain paths. It is searched with its subfolders, and the
        // ending .XML counts as .xml while notes.txt is passed over.
        main()->addFilesFromOutside({a, QFileInfo(m).absolutePath() + "/..", b});
        QCOMPARE(column(1), QStringList({a, m, z, b}));
        // The restored entry has no number, as a number belongs to the choice a file was added
        // with.
        QCOMPARE(column(0), QStringList({"", "2", "3", "4"}));
        QCOMPARE(find<QLabel>("lblFile")->text(), QString("[ %1 ]").arg(a));
        QVERIFY(!MessageBoxes::takeLastShown());
    }

    void filesAndFoldersDroppedOnThePageAreAdded() {
        const QString c = write("c.xml", "<c/>");
        write("empty/readme.txt", "x");
        const QString empty = QString::fromStdString((folder_->path() / "empty").string());
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(empty), QUrl::fromLocalFile(c)});
        QWidget* page = find<QWidget>("tsFile");
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, {});
        // A widget gets a drop only after it has accepted the drag entering it, so both events are
        // sent and both must be accepted.
        QApplication::sendEvent(page, &enter);
        QVERIFY(enter.isAccepted());
        // The folder without XML files brings up a message during the drop; without an answer set
        // beforehand it would hold up the test.
        MessageBoxes::setNextAnswer(QMessageBox::Ok);
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(page, &drop);
        QVERIFY(drop.isAccepted());
        // The list is polled because the adding need not be finished when sendEvent returns. The
        // file is added although the folder beside it gave nothing.
        QTRY_COMPARE(column(1), QStringList({c}));
        const auto shown = MessageBoxes::takeLastShown();
        QVERIFY(shown);
        QCOMPARE(shown->text, QString("No XML files were found in:\n\n%1").arg(empty));
    }

    void aMissingFileIsNamedAndTheRestAdded() {
        const QString a = write("a.xml", "<a/>");
        const QString missing = QString::fromStdString((folder_->path() / "gone.xml").string());
        const QString b = write("b.xml", "<b/>");
        MessageBoxes::setNextAnswer(QMessageBox::Ok);
        add({a, missing, b});
        // The file that is not there still takes number 2 in the choice, so b keeps 3.
        QCOMPARE(column(0), QStringList({"1", "3"}));
        auto shown = MessageBoxes::takeLastShown();
        QVERIFY(shown);
        QVERIFY(shown->text.contains(missing));
        QCOMPARE(shown->icon, QMessageBox::Warning);
    }

    // Linux folders tell letters apart: two names in other letters are two files, unless the file
    // system takes them for one (as a hard link stands for one here).
    void pathsDifferingOnlyInCaseAreTwoFilesWhereTheFileSystemSaysSo() {
        const QString upper = write("Report.xml", "<a/>");
        const QString lower = write("report.xml", "<b/>");
        const QString same = write("Same.xml", "<c/>");
        const QString sameOtherCase = QString::fromStdString((folder_->path() / "SAME.xml").string());
        // The hard link makes both names lead to one file even where case matters, which imitates
        // a file system that ignores case.
        std::filesystem::create_hard_link(same.toStdString(), sameOtherCase.toStdString());
        add({upper, lower, upper, same, sameOtherCase});
        QCOMPARE(column(1), QStringList({upper, lower, same}));
        // The second mention of upper uses up 3, so Same.xml is 4. Its other spelling would be 5
        // but is taken for the same file and left out.
        QCOMPARE(column(0), QStringList({"1", "2", "4"}));
    }

    // A name can neither break the list's line nor a message's: its control characters are shown
    // escaped, while the list keeps the path itself for the run.
    void namesAreShownWithTheirControlCharactersEscaped() {
        const QString evil = write("evil\n\033[2J.xml", "<a/>");
        const QString missing = QString::fromStdString((folder_->path() / "gone\r.xml").string());
        const QString folder = QString::fromStdString(folder_->path().string());
        MessageBoxes::setNextAnswer(QMessageBox::Ok);
        add({evil, missing});
        // The entry holds the real path, line feed and escape character included, since the run
        // opens the file by it. Only the delegate, asked below, turns it into the escaped form for
        // display.
        QCOMPARE(column(1), QStringList({evil}));
        const QModelIndex path = files()->model()->index(0, 1);
        auto* delegate = qobject_cast<QStyledItemDelegate*>(files()->itemDelegateForIndex(path));
        QVERIFY(delegate);
        QCOMPARE(delegate->displayText(path.data(), QLocale()), folder + "/evil\\n\\033[2J.xml");
        const auto shown = MessageBoxes::takeLastShown();
        QVERIFY(shown);
        QVERIFY2(shown->text.endsWith(folder + "/gone\\r.xml"), qPrintable(shown->text));
    }

    void deleteKeepsNumbersAndCheckMarks() {
        QStringList chosen;
        for (int i = 1; i <= 5; ++i)
            chosen << write(QString("f%1.xml").arg(i), "<f/>");
        add(chosen);
        files()->topLevelItem(2)->setCheckState(0, Qt::Unchecked);
        // Whatever adding the files left selected is cleared, so that the key removes just the
        // second and the fourth entry.
        files()->clearSelection();
        files()->topLevelItem(1)->setSelected(true);
        files()->topLevelItem(3)->setSelected(true);
        const QString shownBefore = find<QLabel>("lblFile")->text();
        files()->setFocus();
        QTest::keyClick(files(), Qt::Key_Delete);
        // The entries left are not renumbered, and the unchecked third one is now in the middle.
        // The preview keeps its file, and with nothing selected any more the delete action is off.
        QCOMPARE(column(0), QStringList({"1", "3", "5"}));
        QCOMPARE(checks(), QString("x-x"));
        QCOMPARE(find<QLabel>("lblFile")->text(), shownBefore);
        QVERIFY(!action("ADeleteFile")->isEnabled());
    }

    // Invert, select all and unselect all work on the whole list, whatever is selected. The two
    // actions for selected entries change just those and leave the other marks alone: from "---"
    // checking the second gives "-x-", and from "xxx" unchecking it gives "x-x".
    void checkMarkOperations() {
        add({write("a.xml", "<a/>"), write("b.xml", "<b/>"), write("c.xml", "<c/>")});
        files()->topLevelItem(2)->setCheckState(0, Qt::Unchecked);
        action("AInvert")->trigger();
        QCOMPARE(checks(), QString("--x"));
        action("ASelectAll")->trigger();
        QCOMPARE(checks(), QString("xxx"));
        action("AUnselectAll")->trigger();
        QCOMPARE(checks(), QString("---"));
        files()->clearSelection();
        files()->topLevelItem(1)->setSelected(true);
        action("ACheckSelected")->trigger();
        QCOMPARE(checks(), QString("-x-"));
        action("ASelectAll")->trigger();
        action("AUncheckSelected")->trigger();
        QCOMPARE(checks(), QString("x-x"));
    }

    void enterAndDoubleClickPreviewTheSelectedFile() {
        const QString a = write("a.xml", "<a/>");
        const QString b = write("b.xml", "<b>bee</b>");
        add({a, b});
        // The selection is set from scratch each time, because with several entries selected the
        // preview takes the first of them and not the one meant here.
        files()->clearSelection();
        files()->topLevelItem(1)->setSelected(true);
        QCOMPARE(find<QLabel>("lblFile")->text(), QString("[ %1 ]").arg(a)); // a selection change alone shows nothing
        files()->setFocus();
        QTest::keyClick(files(), Qt::Key_Return);
        QCOMPARE(find<QLabel>("lblFile")->text(), QString("[ %1 ]").arg(b));
        QVERIFY(shownText().contains("bee"));

        files()->clearSelection();
        files()->topLevelItem(0)->setSelected(true);
        const QRect row = files()->visualItemRect(files()->topLevelItem(0));
        QTest::mouseClick(files()->viewport(), Qt::LeftButton, {}, row.center());
        QTest::mouseDClick(files()->viewport(), Qt::LeftButton, {}, row.center());
        QCOMPARE(find<QLabel>("lblFile")->text(), QString("[ %1 ]").arg(a));

        // Below the rows as well (the selected "b", or with the selection cleared the last of the
        // first eleven, which is "b" too).
        files()->clearSelection();
        files()->topLevelItem(1)->setSelected(true);
        QTest::mouseDClick(files()->viewport(), Qt::LeftButton, {}, QPoint(row.center().x(), row.bottom() + 60));
        QCOMPARE(find<QLabel>("lblFile")->text(), QString("[ %1 ]").arg(b));
    }

    void allFilesShowsFilesWithoutADot() {
        add({write("a.xml", "<a/>")}); // the dialog opens in that folder from now on
        write("README", "no dot");
        write("b.html", "<p>b");
        write("c.htm", "<p>c");
        QStringList filters;
        QStringList listed;
        QStringList pages;
        // Gives null until the file dialog is up, which tells WhileModal to go on waiting.
        auto dialog = [] { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()); };
        // The action does not return while the dialog is open, so the dialog is inspected from the
        // second lambda. The lists are copied out and compared afterwards, as a failing QCOMPARE
        // inside a lambda would leave the lambda and not the test.
        QVERIFY(WhileModal(
            dialog,
            [&] {
                // "fileTypeCombo" and "listView" are the names Qt's own dialog gives its widgets,
                // so the lookup works only when the platform's native dialog is not used.
                auto* types = dialog()->findChild<QComboBox*>("fileTypeCombo");
                for (int i = 0; i < types->count(); ++i)
                    filters << types->itemText(i);
                auto* view = dialog()->findChild<QListView*>("listView");
                auto shown = [&] {
                    QStringList files;
                    for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row)
                        files << view->model()->index(row, 0, view->rootIndex()).data().toString();
                    return files;
                };
                // The dialog reads the folder in the background, so its rows are polled for. The
                // wait for a.xml to vanish after the filter change has the same reason.
                QTRY_VERIFY(shown().contains("a.xml"));
                listed = shown();
                dialog()->selectNameFilter(dialog()->nameFilters().at(2));
                QTRY_VERIFY(!shown().contains("a.xml"));
                pages = shown();
            },
            [&] { action("AAddFile")->trigger(); }));
        QCOMPARE(filters, QStringList({"All files (*.*)", "XML files (*.xml)", "HTML files (*.html;*.htm)",
                                       "Microsoft reports (*.rdl)"}));
        QCOMPARE(pages, QStringList({"b.html", "c.htm"}));
        QVERIFY2(listed.contains("README"), qPrintable(listed.join(',')));
        QCOMPARE(files()->topLevelItemCount(), 1); // cancelled: nothing added
    }

    // A page named so is previewed in the encoding its <meta> names, without a verdict on its markup,
    // and its names come from the tree the HTML parser builds: in lower case, html, head and body added.
    void aPageIsPreviewedAndHarvestedAsHtml() {
        // The spy must be connected before the file is added, or an early signal would be lost.
        QSignalSpy checked(find<quintarel::XmlPreview>("xmlPreview"), &quintarel::XmlPreview::checked);
        // The two bytes CF F0 are Cyrillic letters in windows-1251 and are not valid UTF-8, so the
        // expected text below can appear only if the <meta> charset was followed. The cell and row
        // are left unclosed, which XML would reject.
        add({write("page.html", "<meta charset=windows-1251><TABLE Class=x><TR><TD>\xCF\xF0<br></TABLE>")});
        QCOMPARE(shownText(),
                 QString::fromUtf8("<meta charset=windows-1251><TABLE Class=x><TR><TD>\xD0\x9F\xD1\x80<br></TABLE>"));
        QTRY_COMPARE(names(main()->elementNames()),
                     QStringList({"body", "br", "head", "html", "meta", "table", "td", "tr"}));
        QCOMPARE(names(main()->attributeNames()), QStringList({"charset", "class"}));
        // The check reports its end for a page too; only after that does the hidden error label
        // prove anything.
        QTRY_COMPARE(checked.count(), 1);
        QVERIFY(find<QLabel>("lblPreviewError")->isHidden());
    }

    void namesComeFromTheFirstElevenEntries() {
        QStringList chosen;
        for (int i = 1; i <= 15; ++i)
            chosen << write(QString("f%1.xml").arg(i, 2, 10, QChar('0')), QString("<e%1 a%1='x'/>").arg(i).toUtf8());
        // Writes f05.xml anew under the same path. Its E1 repeats e1 in other letters, so eleven
        // files give ten element names and the earlier spelling stays. XMLNS is dropped as a
        // declaration, which leaves xsi:type in place of a5 among the attributes.
        chosen[4] = write("f05.xml", "<E1 xmlns:xsi='urn:x' xsi:type='t' XMLNS='n'/>");
        add(chosen);
        files()->clearSelection();
        action("APrior")->trigger(); // no effect on the names; keeps the page
        files()->setFocus();
        QTest::keyClick(files(), Qt::Key_Return); // nothing selected: the preview shows entry 11
        // The number of names is polled first, as the files are scanned in the background; the
        // full lists are compared once it is right.
        QTRY_COMPARE(names(main()->elementNames()).size(), 10);
        QCOMPARE(names(main()->elementNames()),
                 QStringList({"e1", "e10", "e11", "e2", "e3", "e4", "e6", "e7", "e8", "e9"}));
        QCOMPARE(names(main()->attributeNames()),
                 QStringList({"a1", "a10", "a11", "a2", "a3", "a4", "a6", "a7", "a8", "a9", "xsi:type"}));
        QCOMPARE(find<QLabel>("lblFile")->text(), QString("[ %1 ]").arg(chosen[10]));

        // A selected entry deleted from disk: the view keeps what it showed.
        std::filesystem::remove(chosen[13].toStdString());
        files()->topLevelItem(13)->setSelected(true);
        QTest::keyClick(files(), Qt::Key_Return);
        QCOMPARE(find<QLabel>("lblFile")->text(), QString("[ %1 ]").arg(chosen[10]));
        // The fourteenth entry is not among the first eleven, so its loss leaves the names as they
        // were.
        QTRY_COMPARE(names(main()->elementNames()).size(), 10);
    }

    void clipboardSourceWritesTheScratchFileAndReadsItBack() {
        add({write("a.xml", "<a/>")});
        // The text is Unicode while its declaration says windows-1251, and it mixes a line feed
        // with a lone CR. That checks both the encoding and the line ends of the scratch file.
        const QString text = QString::fromUtf8("<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n"
                                               "<r><i n=\"\xD0\x96\xD0\xB8\xD0\xB7\xD0\xBD\xD1\x8C\">1</i>\r"
                                               "<i n=\"\xD1\x87\xD0\xB0\xD0\xB9\">2</i></r>");
        QGuiApplication::clipboard()->setText(text);
        choose(find<QRadioButton>("rbClipboard"));
        const QString scratch = QString::fromStdString((folder_->path() / "Temp.xml").string());
        QCOMPARE(find<QLabel>("lblFile")->text(), QString("[ %1 ]").arg(scratch));
        // The two replacements give the right text only because the clipboard text has no CR LF
        // pair, which they would turn into two line breaks. The last line gets an ending as well.
        QCOMPARE(QString::fromStdString(folder_->read("Temp.xml")),
                 QString(text).replace("\r", "\n").replace("\n", "\r\n") + "\r\n");
        QVERIFY(!files()->isEnabled());
        QVERIFY(!action("AAddFile")->isEnabled());
        QVERIFY(find<QRadioButton>("rbClipboard")->font().bold());
        QTRY_COMPARE(names(main()->attributeNames()), QStringList({"n"}));
        QVERIFY(shownText().contains(QString::fromUtf8("\xD0\x96\xD0\xB8\xD0\xB7\xD0\xBD\xD1\x8C")));

        // A second click on the chosen source takes no new copy.
        QGuiApplication::clipboard()->setText("<changed/>");
        choose(find<QRadioButton>("rbClipboard"));
        QVERIFY(QString::fromStdString(folder_->read("Temp.xml")).startsWith("<?xml"));

        find<QPlainTextEdit>("memXPath")->setPlainText("//i");
        find<QTreeWidget>("lvColumns")->addTopLevelItem(new QTreeWidgetItem({"n", "@n"}));
        QStringList cells;
        // Showing the result blocks in the result window, so the cells are copied out while it is
        // open. Column 0 of the model is the row number, so the query's n is column 1.
        QVERIFY(WhileModal(
            windows_->resultWindow.get(),
            [&] {
                auto* model = windows_->resultWindow->findChild<QTableView*>("lvResult")->model();
                for (int row = 0; row < model->rowCount(); ++row)
                    cells << model->index(row, 1).data().toString();
            },
            [&] { action("AShowResult")->trigger(); }));
        // The letters are intact, so the run read the scratch file as UTF-8 in spite of its
        // declaration.
        QCOMPARE(cells, QStringList({QString::fromUtf8("\xD0\x96\xD0\xB8\xD0\xB7\xD0\xBD\xD1\x8C"),
                                     QString::fromUtf8("\xD1\x87\xD0\xB0\xD0\xB9")}));

        choose(find<QRadioButton>("rbFile"));
        QVERIFY(files()->isEnabled());
        QCOMPARE(files()->topLevelItemCount(), 1);
        // Leaving the clipboard source and coming back is a new choice, so this time the changed
        // clipboard is copied.
        choose(find<QRadioButton>("rbClipboard"));
        QCOMPARE(QString::fromStdString(folder_->read("Temp.xml")), QString("<changed/>\r\n"));
    }

    void anEmptyClipboardGivesAnEmptyScratchFile() {
        QGuiApplication::clipboard()->clear();
        choose(find<QRadioButton>("rbClipboard"));
        QCOMPARE(QString::fromStdString(folder_->read("Temp.xml")), QString());
        QVERIFY(find<QLabel>("lblFile")->text().contains("Temp.xml"));
        // That no names turn up cannot be polled for, as the list is empty from the start. The
        // pause gives a scan time to add some wrongly.
        QTest::qWait(50);
        QVERIFY(main()->elementNames().names().empty());
    }

    void anUnwritableScratchFileShowsTheErrorBox() {
        // Opens the windows again with a scratch file in a folder that does not exist, so that
        // writing it must fail.
        openWindows(folder_->path() / "missing" / "Temp.xml");
        MessageBoxes::setNextAnswer(QMessageBox::Ok);
        choose(find<QRadioButton>("rbClipboard"));
        auto shown = MessageBoxes::takeLastShown();
        QVERIFY(shown);
        QCOMPARE(shown->icon, QMessageBox::Critical);
        QVERIFY(shown->text.startsWith("Cannot write"));
        // The brackets stay empty: a path that could not be written is not shown as the current
        // source.
        QCOMPARE(find<QLabel>("lblFile")->text(), QString("[  ]"));
    }
};

// Supplies main() with the application object the widgets need. The .moc file is included after it
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(FileListTest)
#include "FileListTest.moc"
