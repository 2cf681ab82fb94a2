/*
 * Applies strings files to the program's windows and checks which texts change and which stay. The
 * windows are opened before each test and closed after it, and applyStrings() is the usual way
 * from a piece of ini text to the windows. Modal windows are driven through WhileModal(), which is
 * given the window, the steps to take while it is open, and the action that opens it. Answers to
 * message boxes and input prompts are set before the step that asks for them, and what was shown
 * or opened is taken afterwards and compared.
 */
#include "app/WindowFixture.h"
#include "ui/Dialogs.h"
#include "ui/ExternalLinks.h"
#include "ui/MessageBoxes.h"

#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>

using quintarel::ui::Dialogs;
using quintarel::ui::ExternalLinks;
using quintarel::ui::MessageBoxes;

// Qt Test runs each private slot as a test, apart from init() and cleanup(), which it calls around
// every one of them. A helper such as applyStrings() therefore has to stay outside the slots
// section.
class StringsTest : public QObject, public quintarel::test::WindowFixture {
    Q_OBJECT

private:
    void applyStrings(const std::string& ini) { windows_->applyStringsFile(folder_->write("Strings.ini", ini)); }

private slots:
    void init() { openWindows(); }
    void cleanup() {
        // Qt Test calls cleanup() after a failed test too, so recording never stays on for the
        // next one.
        ExternalLinks::recordInstead(false);
        closeWindows();
    }

    void replacesCaptionsHintsAndHeadings() {
        // Mixes keys that must work with keys that must be ignored. The second main section is
        // spelled in other letter case, and so are its keys; they must add to the first section
        // and not replace it.
        applyStrings("[frmMain]\n"
                     "Label4__Caption=first line\t\tsecond line\n"
                     "AShowResult__Caption=Run the query\n"
                     "btnShowResult__Caption=ignored: bound to an action\n"
                     "lvFiles__Column2=File name\n"
                     "btnPreviewShowAll__Caption=a button of an earlier version: no effect\n"
                     "tsSelect__Caption=Expression\n"
                     "tsSelect__Hint=Write the row expression here\n"
                     "[FRMMAIN]\n"
                     "lblselectall__caption=Check every file\n"
                     "rbclipboard__CAPTION=From the clipboard\n"
                     "[frmResult]\n"
                     "lvResult__Column1=no effect\n"
                     "btnClose__Caption=Done\n"
                     "[frmAbout]\n"
                     "Label3__Caption=9.9\n"
                     "__Caption=no effect\n");
        // The section for the main window has no key for the title itself, so the title stays.
        QCOMPARE(main()->windowTitle(), QString("Quintarel v1.0"));
        // The two tabs in the value have become one line break.
        QCOMPARE(find<QLabel>("Label4")->text(), QString("first line\nsecond line"));
        QCOMPARE(action("AShowResult")->text(), QString("Run the query"));
        // The button shows the text of its action, so the key of the action wins over the button's
        // own.
        QCOMPARE(find<QPushButton>("btnShowResult")->text(), QString("Run the query"));
        // The menu holds the same QAction object, so it needs no key of its own to show the new
        // text.
        QVERIFY(find<QMenu>("pupColumns")->actions().contains(action("AShowResult")));
        // Column numbers in keys start at 1, so Column2 is the heading with index 1.
        QCOMPARE(find<QTreeWidget>("lvFiles")->headerItem()->text(1), QString("File name"));
        QCOMPARE(find<QTabWidget>("PageControl")->tabText(1), QString("Expression"));
        // The hint of a page ends up as the tooltip of its tab.
        QCOMPARE(find<QTabWidget>("PageControl")->tabToolTip(1), QString("Write the row expression here"));
        QCOMPARE(find<QLabel>("lblSelectAll")->text(), QString("Check every file"));
        QCOMPARE(find<QWidget>("rbClipboard")->property("text").toString(), QString("From the clipboard"));
        QCOMPARE(windows_->resultWindow->findChild<QPushButton*>("btnClose")->text(), QString("Done"));
        // The file has keys for this label and for the title of the about box, and neither may
        // take effect.
        QCOMPARE(windows_->aboutDialog->findChild<QLabel*>("Label3")->text(), QString("1.0.0.07"));
        QCOMPARE(windows_->aboutDialog->windowTitle(), QString::fromUtf8("О программе"));
    }

    void aWindowsSectionReachesOnlyItsOwnComponents() {
        // Names such as Label1 occur in several windows, so a key applied outside its own section
        // would show up in the checks below. The first header also carries a note after the
        // bracket and must still open its section.
        applyStrings("[frmMain] ; the main window's own texts\n"
                     "Label1__Caption=main one\n"
                     "Label2__Caption=main two\n"
                     "Label4__Caption=main four\n"
                     "Label6__Caption=main six\n"
                     "btnOK__Caption=main OK\n"
                     "[frmExport]\n"
                     "Label1__Caption=Which rows\n"
                     "Label2__Caption=Format\n"
                     "Label3__Caption=Choices\n"
                     "Label4__Caption=Which columns\n");
        QCOMPARE(find<QLabel>("Label2")->text(), QString("main two"));
        QCOMPARE(find<QLabel>("Label4")->text(), QString("main four"));
        QCOMPARE(find<QLabel>("Label6")->text(), QString("main six"));
        // Reads through the property system, so one helper serves labels and buttons alike.
        auto text = [](QWidget* window, const char* name) {
            return window->findChild<QWidget*>(name)->property("text");
        };
        // This dialog has no section in the file: its labels and its OK button must keep their
        // texts although the main section uses the same names.
        QWidget* column = windows_->columnDialog.get();
        QCOMPARE(text(column, "Label1").toString(), QString("Name:"));
        QCOMPARE(text(column, "Label2").toString(), QString("Local xPath (may be empty):"));
        QCOMPARE(text(column, "Label4").toString(), QString("Child/Name\n@Name"));
        QCOMPARE(text(column, "btnOK").toString(), QString("OK"));
        QCOMPARE(text(windows_->resultWindow.get(), "Label1").toString(), QString("Total: "));
        QWidget* about = windows_->aboutDialog.get();
        QCOMPARE(text(about, "Label1").toString(), QString("Quintarel"));
        QCOMPARE(text(about, "Label2").toString(), QString("Quintarel"));
        QCOMPARE(text(about, "Label4").toString(), QString::fromUtf8("версия:"));
        QCOMPARE(text(about, "Label6").toString(), QString("e-mail:"));
        // The export dialog has a section of its own and takes its texts from there, not from the
        // same names under the main window.
        QWidget* exporter = windows_->exportDialog.get();
        QCOMPARE(text(exporter, "Label1").toString(), QString("Which rows"));
        QCOMPARE(text(exporter, "Label2").toString(), QString("Format"));
        QCOMPARE(text(exporter, "Label3").toString(), QString("Choices"));
        QCOMPARE(text(exporter, "Label4").toString(), QString("Which columns"));
    }

    void aLinksOwnCaptionOutlivesTheChangesOfItsAction() {
        // One link gets a caption of its own, while the other gets one only through its action,
        // AInvert.
        applyStrings("[frmMain]\nlblSelectAll__Caption=Check every file\nAInvert__Caption=Flip\n");
        auto* file = new QTreeWidgetItem({"1", "a.xml", ""});
        file->setCheckState(0, Qt::Checked);
        find<QTreeWidget>("lvFiles")->addTopLevelItem(file); // the links are enabled
        QVERIFY(find<QLabel>("lblSelectAll")->isEnabled());
        // Disabling and enabling the links changes their actions, and each such change could copy
        // the action's text over the link's own caption.
        choose(find<QRadioButton>("rbClipboard")); // and disabled
        QVERIFY(!find<QLabel>("lblSelectAll")->isEnabled());
        choose(find<QRadioButton>("rbFile"));
        QVERIFY(find<QLabel>("lblSelectAll")->isEnabled());
        QCOMPARE(find<QLabel>("lblSelectAll")->text(), QString("Check every file"));
        QCOMPARE(find<QLabel>("lblInvert")->text(), QString("Flip")); // an action's caption reaches its link
        // No key names this link or its action, so it still shows the built-in text.
        QCOMPARE(find<QLabel>("lblUnselectAll")->text(), QString("Unselect all"));
    }

    void aTitleAloneChangesOnlyTheTitle() {
        const QString before = find<QLabel>("Label6")->text();
        // A key with nothing before the underscores means the window itself. In a title the two
        // tabs stay, unlike in a label, where they become a line break.
        applyStrings("[frmMain]\n__Caption=My\t\tTitle\n");
        QCOMPARE(main()->windowTitle(), QString("My\t\tTitle"));
        QCOMPARE(find<QLabel>("Label6")->text(), before);
        QCOMPARE(action("AAddFile")->text(), QString("Add file ..."));
    }

    void messagesTakeTheReplacedTexts() {
        applyStrings(
            "[frmFavorites]\nlblWouldYouLikeToDelete__Caption=Erase \"%s\" for good?\nlblDeleting__Caption=Erase\n");
        // The prompt for the name is answered in advance; the name Prices comes back in the
        // question below.
        Dialogs::setNextInputText(QString("Prices"));
        action("AAddToFavorites")->trigger();
        auto* favorites = windows_->favoritesWindow.get();
        auto* queries = favorites->findChild<QTreeWidget*>("lvQueries");
        QVERIFY(WhileModal(
            favorites,
            [&] {
                // The button acts on the current query, so one has to be selected before the
                // click.
                queries->setCurrentItem(queries->topLevelItem(0));
                // Has to be set before the click, since the question comes up while the click is
                // handled.
                MessageBoxes::setNextAnswer(QMessageBox::Cancel);
                QTest::mouseClick(favorites->findChild<QPushButton*>("btnDelete"), Qt::LeftButton);
            },
            [&] { action("AShowFavorites")->trigger(); }));
        auto asked = MessageBoxes::takeLastShown();
        QVERIFY(asked);
        QCOMPARE(asked->title, QString("Erase"));
        // The name of the query has taken the place of %s in the replaced text.
        QCOMPARE(asked->text, QString("Erase \"Prices\" for good?"));
    }

    void noStringsFileChangesNothing() {
        // Goes past applyStrings(), which would create the file: here the path must lead to
        // nothing.
        windows_->applyStringsFile(folder_->path() / "Strings.ini");
        QCOMPARE(find<QLabel>("lblDemo")->text(), QString("Show DEMO"));
    }

    void aStringsFileThatIsNoPlainFileIsToldAndTheWindowsKeepTheirTexts() {
        const QString title = main()->windowTitle();
        const QString caption = find<QLabel>("Label4")->text();
        const auto zero = folder_->path() / "Strings.ini";
        // Reading /dev/zero never reaches an end, so the file has to be refused by its kind and
        // not after reading it.
        std::filesystem::create_symlink("/dev/zero", zero);
        // The warning comes up inside applyStringsFile(), so its answer must be waiting by then.
        MessageBoxes::setNextAnswer(QMessageBox::Ok);
        windows_->applyStringsFile(zero);
        const auto told = MessageBoxes::takeLastShown();
        QVERIFY(told.has_value());
        QCOMPARE(told->icon, QMessageBox::Warning);
        QVERIFY2(told->text.contains("not a regular file"), qPrintable(told->text));
        // A refused file must leave no text half changed: title and caption are compared with
        // those saved at the start.
        QCOMPARE(main()->windowTitle(), title);
        QCOMPARE(find<QLabel>("Label4")->text(), caption);
    }

    void aStringsFileNotInUtf8IsReadInTheCodePageOfTheUsersLanguage() {
        const QByteArray locale = qgetenv("LC_ALL");
        // LC_ALL goes before the other locale variables, so this decides the code page whatever
        // the machine is set to. It has to be set before the file is read.
        qputenv("LC_ALL", "ru_RU.UTF-8");
        applyStrings("[frmMain]\nLabel4__Caption=\xCF\xF0\xEE\xE3\xF0\xE0\xEC\xEC\xE0\n");
        // Restored before the comparison, because a failing QCOMPARE returns from the test at
        // once.
        qputenv("LC_ALL", locale);
        QCOMPARE(find<QLabel>("Label4")->text(), QString::fromUtf8("Программа"));
    }

    void theAboutBoxAndItsLinks() {
        // From here on links and programs are only noted down, so the clicks below start nothing
        // outside the test.
        ExternalLinks::recordInstead(true);
        auto* about = windows_->aboutDialog.get();
        QString title;
        QVERIFY(WhileModal(
            about,
            [&] {
                // Kept for a comparison after the box has closed: a QCOMPARE that fails in here
                // would leave only the lambda.
                title = about->windowTitle();
                QCOMPARE(about->size(), QSize(329, 166));
                QTest::mouseClick(about->findChild<QLabel*>("lblMail"), Qt::LeftButton);
                QTest::mouseClick(about->findChild<QLabel*>("lblSite"), Qt::LeftButton);
                QTest::keyClick(about, Qt::Key_Escape); // no key closes it
                QTest::keyClick(about, Qt::Key_Return);
                QVERIFY(about->isVisible());
                QTest::mouseClick(about->findChild<QPushButton*>("Button1"), Qt::LeftButton);
                QVERIFY(!about->isVisible());
            },
            [&] { QTest::mouseClick(find<QLabel>("imgPellucor"), Qt::LeftButton); }));
        QCOMPARE(title, QString::fromUtf8("О программе"));
        QVERIFY(WhileModal(
            about,
            [&] {
                // Enter sent to the button closes the box, whereas Enter sent to the box itself
                // above did not.
                QTest::keyClick(about->findChild<QPushButton*>("Button1"), Qt::Key_Return); // pressed by Enter
                QVERIFY(!about->isVisible());
            },
            [&] { QTest::mouseClick(find<QLabel>("imgPellucor"), Qt::LeftButton); }));
        auto opened = ExternalLinks::takeRecorded();
        // Checked before indexing, since a failure here ends the test. The entries come in the
        // order of the clicks.
        QCOMPARE(opened.size(), std::size_t(2));
        QCOMPARE(opened[0].target, QString("mailto:support@example.com"));
        QCOMPARE(opened[1].target, QString("http://www.example.com"));
        QCOMPARE(find<QLabel>("imgPellucor")->toolTip(), QString("www.example.com"));

        QTest::mouseClick(find<QLabel>("lblDemo"), Qt::LeftButton); // no player: nothing happens
        // Also relies on the call above having emptied the list; otherwise the two links would
        // still be in it.
        QVERIFY(ExternalLinks::takeRecorded().empty());
        // It is enough that a file of this name is in the folder. Its content does not matter, as
        // the start is only recorded.
        const std::string player = folder_->write("Fennimar.exe", "not really a program").string();
        QTest::mouseClick(find<QLabel>("lblDemo"), Qt::LeftButton);
        auto started = ExternalLinks::takeRecorded();
        QCOMPARE(started.size(), std::size_t(1));
        QCOMPARE(started[0].target, QString::fromStdString(player));
        QCOMPARE(started[0].arguments, QStringList({"Demo.rzf", "-pos", "C"}));
        // The program is started in the folder that holds it, so the bare name Demo.rzf is looked
        // up there.
        QCOMPARE(started[0].folder, QString::fromStdString(folder_->path().string()));
    }
};

// Creates the application object before any test runs, which widgets cannot do without. The moc
// file is included below because the class is declared in a source file, not in a header.
QTEST_MAIN(StringsTest)
#include "StringsTest.moc"
