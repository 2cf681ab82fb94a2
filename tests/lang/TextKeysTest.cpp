/*
 * Gives every key a value that names the key itself, so a text that does not start with « is one
 * that no key has reached. applyKeyNames() builds and applies such a file for all five windows,
 * and verifyAllReplaced() and verifyNamesKey() judge the outcome for a whole window or a single
 * text. The tests then lead the program to texts that appear only in use: skipped sources,
 * progress, file types, prompts and failed writes. The last two tests leave the marked keys aside
 * and check the translations that lie under the strings file.
 */
#include "app/WindowFixture.h"
#include "lang/ShownTexts.h"
#include "lang/Translations.h"
#include "results/RunWithProgress.h"
#include "sources/CodeView.h"
#include "ui/Dialogs.h"
#include "ui/MessageBoxes.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>

using quintarel::test::KeyNamingSection;
using quintarel::test::NamedKeys;
using quintarel::test::ShownTexts;
using quintarel::ui::Dialogs;
using quintarel::ui::MessageBoxes;

// Every text a user meets in the five windows that take texts, and in what they open, can be
// replaced from the strings file by a key named after its component; the keys are in the README.
// Under the strings file, Qt's translations and the program's follow the user's language.
class TextKeysTest : public QObject, public quintarel::test::WindowFixture {
    Q_OBJECT

private:
    // Pairs each section name with its window. The pointers do not own the windows and are good
    // only until closeWindows().
    std::vector<std::pair<const char*, QWidget*>> windowsWithTexts() const {
        return {{"frmMain", main()},
                {"frmColumn", windows_->columnDialog.get()},
                {"frmResult", windows_->resultWindow.get()},
                {"frmExport", windows_->exportDialog.get()},
                {"frmFavorites", windows_->favoritesWindow.get()}};
    }

    // Gives every key of every window a value that names the key.
    void applyKeyNames() {
        QString ini;
        for (const auto& [section, window] : windowsWithTexts())
            ini += KeyNamingSection(section, window);
        // All sections go into one file, applied in a single step. toStdString() gives UTF-8, so
        // the marks around the keys survive the reading whatever the user's code page is.
        windows_->applyStringsFile(folder_->write("Strings.ini", ini.toStdString()));
    }

    // Fails at the first text of `window` that no key replaced, but for the component that shows data.
    static void verifyAllReplaced(QWidget* window, const QString& data = {}) {
        // The space after the name keeps the exception to that one component: lblProgressFile does
        // not excuse a component whose name merely begins that way. A failed check leaves only
        // this helper, but the test still counts as failed.
        for (const auto& text : ShownTexts(window))
            if (data.isEmpty() || !text.place.startsWith(data + " "))
                QVERIFY2(text.read().startsWith("«"), qPrintable(text.place + " shows \"" + text.read() + "\""));
    }

    static void verifyNamesKey(const QString& text, const QString& key) {
        // Only the beginning is compared, because the value goes on after the key with the places
        // for %1 and %2.
        QVERIFY2(text.startsWith("«" + key + "»"), qPrintable("expected the text of " + key + ", not: " + text));
    }

    // The README's part about one window's section.
    static QString ReadmePart(const char* section) {
        QFile readme(QUINTAREL_README);
        // Stops the whole program, so a README that cannot be read is not mistaken for one that
        // lacks a section.
        if (!readme.open(QIODevice::ReadOnly))
            qFatal("cannot read %s", QUINTAREL_README);
        const QString text = QString::fromUtf8(readme.readAll());
        // The part runs from the section's heading to the next line that starts with #. A missing
        // heading gives an empty string, which the caller reports.
        const qsizetype start = text.indexOf(QString("#### `[%1]`").arg(section));
        return start < 0 ? QString() : text.mid(start, text.indexOf("\n#", start + 1) - start);
    }

    // A query over `files`, each with `rows` rows but "missing.xml", which is not there.
    void prepareRun(const QStringList& files, int rows) {
        // Two rows give <r><i n='0'/><i n='1'/></r>; the query //i then finds one row for each i,
        // and the column @n reads its number.
        std::string text = "<r>";
        for (int i = 0; i < rows; ++i)
            text += "<i n='" + std::to_string(i) + "'/>";
        text += "</r>";
        auto* list = find<QTreeWidget>("lvFiles");
        for (const QString& name : files) {
            // This name gets a path but no file, so the run has a source to skip.
            const std::string path = name == "missing.xml" ? (folder_->path() / "missing.xml").string()
                                                           : folder_->write(name.toStdString(), text).string();
            auto* item = new QTreeWidgetItem({"1", QString::fromStdString(path), ""});
            // Only checked files take part in a run.
            item->setCheckState(0, Qt::Checked);
            list->addTopLevelItem(item);
        }
        find<QPlainTextEdit>("memXPath")->setPlainText("//i");
        find<QTreeWidget>("lvColumns")->addTopLevelItem(new QTreeWidgetItem({"n", "@n"}));
    }

private slots:
    void init() { openWindows(); }
    void cleanup() {
        // The delay belongs to the process and not to the windows, so a test that changed it must
        // not leave it to the next.
        quintarel::SetProgressDelay(std::chrono::milliseconds(300));
        closeWindows();
    }

    void everyTextOfTheWindowsHasAKeyListedInTheReadme() {
        // Gathered before the keys are applied, while the windows show their built-in texts.
        // Gathered afterwards, a text that had turned empty would be left out of the list and
        // never be missed.
        std::vector<std::pair<const char*, std::vector<quintarel::test::ShownText>>> shown;
        for (const auto& [section, window] : windowsWithTexts())
            shown.emplace_back(section, ShownTexts(window));
        applyKeyNames();
        for (const auto& [section, texts] : shown) {
            const QString readme = ReadmePart(section);
            QVERIFY2(!readme.isEmpty(), section);
            for (const auto& text : texts) {
                // The reader fetches the text as it is now, after the replacement, while the place
                // was noted before it.
                const QString now = text.read();
                QVERIFY2(now.startsWith("«"),
                         qPrintable(QString("[%1] %2 keeps \"%3\"").arg(section, text.place, now)));
                // One text can name several keys, and each of them has to stand in the README
                // between backquotes, in the part for this very window.
                for (const QString& key : NamedKeys(now))
                    QVERIFY2(readme.contains("`" + key + "`"),
                             qPrintable(QString("[%1] %2 is not in the README").arg(section, key)));
            }
        }
    }

    void theResultWindowsCountsSkippedSourcesAndFileTypesTakeTheirKeys() {
        applyKeyNames();
        // Three rows from the first file, and one source that cannot be read and so brings up the
        // link to the skipped ones.
        prepareRun({"a.xml", "missing.xml"}, 3);
        auto* result = windows_->resultWindow.get();
        // The dialog is looked up at each call, because there is none yet when the steps are put
        // together.
        auto skipped = [&] { return result->findChild<QDialog*>("dlgSkippedSources"); };
        QVERIFY(WhileModal(
            result,
            [&] {
                auto* skippedLink = result->findChild<QLabel*>("lblSkipped");
                verifyNamesKey(skippedLink->text(), "lblSourcesWereSkipped__Caption");
                // With a filter typed in, the label for the total changes over to the text that
                // tells the shown rows from all rows.
                QTest::keyClicks(result->findChild<QLineEdit*>("edtFilter"), "1");
                verifyNamesKey(result->findChild<QLabel*>("lblTotal")->text(), "lblShownOfAll__Caption");
                QVERIFY(WhileModal(
                    skipped, [&] { verifyAllReplaced(skipped()); },
                    [&] { QTest::mouseClick(skippedLink, Qt::LeftButton); }));
                QVERIFY(WhileModal(
                    windows_->exportDialog.get(),
                    [&] {
                        // Set before OK is clicked, as the click leads to the save dialog. The
                        // empty name means no file was chosen, yet the request and its filter are
                        // still recorded for the check below.
                        Dialogs::setNextSaveFileName(QString());
                        QTest::mouseClick(windows_->exportDialog->findChild<QPushButton*>("btnOK"), Qt::LeftButton);
                    },
                    [&] { QTest::mouseClick(result->findChild<QPushButton*>("btnExport"), Qt::LeftButton); }));
                verifyNamesKey(Dialogs::lastSaveRequest().filter.caption, "lblTextFiles__Caption");
            },
            [&] { action("AShowResult")->trigger(); }));
    }

    void theProgressWindowTakesItsKeys() {
        applyKeyNames();
        // No delay, so the window comes up at once, and 200000 rows, so the run lasts long enough
        // to look at it.
        quintarel::SetProgressDelay(std::chrono::milliseconds(0));
        prepareRun({"a.xml"}, 200000);
        auto progress = [&] { return main()->findChild<QDialog*>("dlgRunProgress"); };
        // lblProgressFile shows the file being read, which is data, so no key can replace it.
        QVERIFY(WhileModal(
            progress, [&] { verifyAllReplaced(progress(), "lblProgressFile"); },
            [&] { action("AShowResult")->trigger(); }));
    }

    void theAddFileTextsAndTheQuestionForALineTakeTheirKeys() {
        applyKeyNames();
        // Nothing is chosen and nothing gets added; the call is made only for the file types it
        // offers.
        Dialogs::setNextOpenFileNames({});
        action("AAddFile")->trigger();
        const QList<quintarel::ui::FileFilter> types = Dialogs::lastOpenFilters();
        // Guards the indexing below, and the keys there must stand in the order in which the types
        // are offered.
        QCOMPARE(types.size(), 4);
        const char* typeKeys[] = {"lblAllFiles__Caption", "lblXmlFiles__Caption", "lblHtmlFiles__Caption",
                                  "lblMicrosoftReports__Caption"};
        for (int i = 0; i < 4; ++i)
            verifyNamesKey(types[i].caption, typeKeys[i]);

        const QString missing = QString::fromStdString((folder_->path() / "missing.xml").string());
        MessageBoxes::setNextAnswer(QMessageBox::Ok);
        main()->addFilesFromOutside({missing});
        auto told = MessageBoxes::takeLastShown();
        QVERIFY(told);
        // The box takes its title from the caption of the action, so a single key changes both.
        verifyNamesKey(told->title, "AAddFile__Caption");
        verifyNamesKey(told->text, "lblFilesNotAdded__Caption");

        const QString empty = QString::fromStdString((folder_->path() / "empty").string());
        // The folder exists but holds no files, which must lead to another message than the
        // missing path above.
        std::filesystem::create_directory(empty.toStdString());
        MessageBoxes::setNextAnswer(QMessageBox::Ok);
        main()->addFilesFromOutside({empty});
        told = MessageBoxes::takeLastShown();
        QVERIFY(told);
        verifyNamesKey(told->text, "lblNoXmlFilesFound__Caption");

        main()->addFilesFromOutside({QString::fromStdString(folder_->write("a.xml", "<a/>").string())});
        auto* preview = find<quintarel::CodeView>("memPreview");
        // Keeps the event loop running until the preview has lines, or fails after a time limit.
        QTRY_VERIFY(preview->lineCount() > 0); // it asks only while there are lines
        // No value stands for a cancelled prompt; only its title and its label matter here.
        Dialogs::setNextInputText(std::nullopt);
        QTest::keyClick(preview, Qt::Key_G, Qt::ControlModifier);
        const auto [title, prompt] = Dialogs::lastInputRequest();
        verifyNamesKey(title, "lblGoToLine__Caption");
        verifyNamesKey(prompt, "lblLineNumber__Caption");
    }

    void theFilesThatCannotBeWrittenAreToldWithTheirWindowsKeys() {
        applyKeyNames();
        // A link into a folder that does not exist: nothing to read, and nowhere to write.
        const std::tuple<const char*, const char*, std::function<void()>> writes[] = {
            {"frmMain", "Settings.xml", [&] { main()->close(); }},
            {"frmFavorites", "Favorites.xml", [&] { windows_->favoritesWindow->save(); }},
        };
        for (const auto& [window, file, write] : writes) {
            // create_symlink() fails if the name is taken, so a file written earlier has to go
            // first. Removing one that is not there is no error.
            std::filesystem::remove(folder_->path() / file);
            std::filesystem::create_symlink(folder_->path() / "missing" / file, folder_->path() / file);
            MessageBoxes::setNextAnswer(QMessageBox::Ok);
            write();
            auto told = MessageBoxes::takeLastShown();
            QVERIFY2(told, window);
            verifyNamesKey(told->text, "lblCannotWrite__Caption");
        }
    }

    void qtsOwnTextsFollowTheUsersLanguage() {
        const QString qtTranslations = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
        // Without Qt's German catalogue there is nothing to compare with, so the test is skipped
        // and not failed.
        if (!QFile::exists(qtTranslations + "/qtbase_de.qm"))
            QSKIP("Qt's translations (qt6-translations-l10n) are not installed");
        // The test's own folder holds no translation of the program, so only Qt's texts can turn
        // German, as the two checks below confirm.
        const quintarel::Translations translations(QLocale(QLocale::German, QLocale::Germany), folder_->path());
        QVERIFY(translations.qtTranslated());
        QVERIFY(!translations.programTranslated());
        // Made after the translations are loaded, so that the standard buttons get their German
        // texts.
        QMessageBox box(QMessageBox::Question, "", "", QMessageBox::Ok | QMessageBox::Cancel);
        QCOMPARE(box.button(QMessageBox::Cancel)->text(), QString("Abbrechen"));
        QDialogButtonBox buttons(QDialogButtonBox::Close);
        QCOMPARE(buttons.button(QDialogButtonBox::Close)->text(), QString::fromUtf8("Schließen"));
    }

    void theProgramsTranslationComesUnderTheStringsFile() {
        // init() has already opened the windows with untranslated texts, so they are closed and
        // opened again once the translation is in place.
        closeWindows();
        const quintarel::Translations translations(QLocale(QLocale::German), QUINTAREL_TEST_TRANSLATIONS);
        QVERIFY(translations.programTranslated());
        openWindows();
        QCOMPARE(action("AAddFile")->text(), QString::fromUtf8("Datei hinzufügen ..."));
        QCOMPARE(find<QLabel>("lblDemo")->text(), QString("DEMO zeigen"));
        // Only one of the two texts gets a key: it must win over the translation, while the other
        // one must stay German.
        windows_->applyStringsFile(folder_->write("Strings.ini", "[frmMain]\nlblDemo__Caption=Vorführung\n"));
        QCOMPARE(find<QLabel>("lblDemo")->text(), QString::fromUtf8("Vorführung"));
        QCOMPARE(action("AAddFile")->text(), QString::fromUtf8("Datei hinzufügen ..."));
    }
};

QTEST_MAIN(TextKeysTest)
#include "TextKeysTest.moc"
