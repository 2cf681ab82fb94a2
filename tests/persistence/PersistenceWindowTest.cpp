/*
 * Runs the main window and the favorites window over a temporary folder and checks what they store
 * in Settings.xml and Favorites.xml and bring back at the next start. A test changes the widgets
 * or prepares a file, closes or drops the windows, opens them again over the same folder and
 * compares widgets and files. Because closing the main window saves the settings, a prepared file
 * has to be written after the close and before the next opening. Answers to prompts and message
 * boxes are set before the step that brings them up.
 */
#include "app/WindowFixture.h"
#include "persistence/FavoritesFile.h"
#include "persistence/SettingsFile.h"
#include "ui/Dialogs.h"
#include "ui/MessageBoxes.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTreeWidget>

using quintarel::ui::Dialogs;
using quintarel::ui::MessageBoxes;

class PersistenceWindowTest : public QObject, public quintarel::test::WindowFixture {
    Q_OBJECT

private:
    // Narrow and wide letters take the same room only in a fixed-width font, so comparing four of
    // each tells whether the font in use is one.
    static bool FixedWidth(const QWidget* editor) {
        const QFontMetrics metrics(editor->font());
        return metrics.horizontalAdvance("iiii") == metrics.horizontalAdvance("MMMM");
    }
    quintarel::FavoritesWindow* favorites() const { return windows_->favoritesWindow.get(); }
    // Looked up anew at each call, because a restart replaces the windows and a kept pointer would
    // dangle.
    QTreeWidget* queries() const { return favorites()->findChild<QTreeWidget*>("lvQueries"); }
    std::filesystem::path settingsFile() const { return folder_->path() / "Settings.xml"; }
    QStringList texts(QTreeWidget* list, int column) const {
        QStringList all;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            all << list->topLevelItem(i)->text(column);
        return all;
    }
    // Closes the main window (which saves the settings) and starts the windows again over the same folder.
    void restart() {
        main()->close();
        openWindows();
    }
    // The contents of the files set aside beside `name`.
    QStringList setAside(const std::string& name) const {
        // The folder is walked in no fixed order, so comparing the result with a list is reliable
        // for a single file only.
        QStringList contents;
        for (const auto& entry : std::filesystem::directory_iterator(folder_->path()))
            if (entry.path().filename().string().starts_with(name + ".unreadable-"))
                contents << QString::fromStdString(quintarel::test::ReadFile(entry.path()));
        return contents;
    }
    // The names Favorites.xml holds now.
    QStringList storedFavorites() const {
        QStringList names;
        const auto read = quintarel::ReadFavorites(folder_->path() / "Favorites.xml");
        // A failed read counts as an empty list here. ReadFavorites also sets a broken file aside,
        // so calling this helper on one moves it.
        for (const auto& query : read ? *read : std::vector<quintarel::FavoriteQuery>())
            names << QString::fromStdString(query.name);
        return names;
    }
    void addFavorite(const std::optional<QString>& name) {
        // The answer has to be waiting before the trigger, since the action asks for the name
        // while it runs. An empty optional stands for a cancelled prompt.
        Dialogs::setNextInputText(name);
        action("AAddToFavorites")->trigger();
    }

private slots:
    // Qt Test calls init before each test slot and cleanup after it, so a test starts with an
    // empty folder and with windows that found no files.
    void init() {
        folder_ = std::make_unique<quintarel::test::TempDir>();
        openWindows();
    }
    void cleanup() { closeWindows(); }

    void firstStartWritesEveryValue() {
        // The windows are open but have saved nothing yet: the first save comes a little later,
        // through the event loop. The file read below is therefore the work of the close.
        QVERIFY(!std::filesystem::exists(settingsFile()));
        QCOMPARE(find<QTabWidget>("PageControl")->currentIndex(), 0);
        main()->close();
        const std::string text = folder_->read("Settings.xml");
        // Sizes and positions are looked for by their opening tag alone, as their values depend on
        // the screen. Empty lists and strings must still be written, as self-closed elements.
        for (const char* element :
             {"<WindowState>0</WindowState>", "<MainWidth>", "<MainHeight>", "<MainLeft>", "<MainTop>",
              "<PageControlHeight>", "<Files/>", "<xPath/>", "<LastDir/>", "<Columns/>"})
            QVERIFY2(text.find(element) != std::string::npos, element);
    }

    void restoresTheWorkingState() {
        // Closing saves the settings, so it has to come before WriteSettings; later it would
        // replace the file prepared here.
        main()->close();
        const std::string a = folder_->write("a.xml", "<r><i>1</i></r>").string();
        // The name has a letter outside ASCII, so the path must survive the way through the XML
        // and the list unchanged.
        const std::string b = folder_->write("\xD0\xB1.xml", "<r/>").string();
        quintarel::Settings settings;
        settings.width = 900;
        settings.height = 640;
        // The file gone.xml is listed but never created. The start must drop it and keep the other
        // two in order, each with its own check mark.
        settings.files = {{a, false}, {(folder_->path() / "gone.xml").string(), true}, {b, true}};
        settings.xPath = "//i\n  [. = '\xC3\xA9']";
        settings.lastDir = "/somewhere";
        settings.columns = {{"Value", ""}, {"Cmp", "count(x) < 2 and y > 1"}};
        QVERIFY(quintarel::WriteSettings(settingsFile(), settings));
        openWindows();

        auto* files = find<QTreeWidget>("lvFiles");
        QCOMPARE(texts(files, 1), QStringList({QString::fromStdString(a), QString::fromStdString(b)}));
        QCOMPARE(texts(files, 0), QStringList({"", ""}));
        QCOMPARE(files->topLevelItem(0)->checkState(0), Qt::Unchecked);
        QCOMPARE(files->topLevelItem(1)->checkState(0), Qt::Checked);
        // The first file is selected at start although it is unchecked: selection and check mark
        // are independent.
        QVERIFY(files->topLevelItem(0)->isSelected());
        QVERIFY(!files->topLevelItem(1)->isSelected());
        QCOMPARE(find<QLabel>("lblFile")->text(), QString("[ %1 ]").arg(QString::fromStdString(a)));
        QCOMPARE(find<QPlainTextEdit>("memXPath")->toPlainText(), QString::fromUtf8("//i\n  [. = '\xC3\xA9']"));
        QCOMPARE(texts(find<QTreeWidget>("lvColumns"), 1), QStringList({"", "count(x) < 2 and y > 1"}));
        QVERIFY(action("AShowResult")->isEnabled());
        QVERIFY(find<QLabel>("lblAddColumn")->isHidden());
        QCOMPARE(main()->frameGeometry().size(), QSize(900, 640)); // outer bounds, as they were stored

        restart();
        // ReadSettings can fail, and when it succeeds it gives an optional. The call to value()
        // unwraps the first layer, and the check below the second.
        auto read = quintarel::ReadSettings(settingsFile()).value();
        QVERIFY(read);
        QCOMPARE(read->files.size(), std::size_t(2)); // the missing file is gone for good
        QCOMPARE(QString::fromStdString(read->xPath), QString::fromUtf8("//i\n  [. = '\xC3\xA9']"));
        QCOMPARE(QString::fromStdString(read->lastDir), QString("/somewhere"));
        QCOMPARE(read->columns.size(), std::size_t(2));
        QCOMPARE(find<QPlainTextEdit>("memXPath")->toPlainText(), QString::fromUtf8("//i\n  [. = '\xC3\xA9']"));
    }

    void theSessionIsSavedAsItChangesNotOnlyAtClose() {
        // A missing file is no error, and the empty optional becomes default settings. The waiting
        // checks below can therefore poll while the file does not exist.
        const auto stored = [this] {
            return quintarel::ReadSettings(settingsFile()).value().value_or(quintarel::Settings());
        };
        // The window's placement at start is saved first; each change after it brings its own save.
        QTRY_VERIFY(std::filesystem::exists(settingsFile()));
        // With the first save out of the way and its file removed, whatever is found from here on
        // was written by the changes below.
        std::filesystem::remove(settingsFile());
        auto* editor = find<QPlainTextEdit>("memXPath");
        find<QTabWidget>("PageControl")->setCurrentIndex(1);
        editor->setFocus();
        QTest::keyClicks(editor, "//r");
        QTRY_COMPARE(stored().xPath, std::string("//r"));

        find<QTreeWidget>("lvColumns")->addTopLevelItem(new QTreeWidgetItem({"Name", "@n"}));
        QTRY_COMPARE(stored().columns.size(), std::size_t(1));
        // Editing a row that is already there must cause a save, just as adding one does.
        find<QTreeWidget>("lvColumns")->topLevelItem(0)->setText(1, "@id");
        // The step before has waited until one column was stored, so at(0) finds an entry at each
        // poll.
        QTRY_COMPARE(stored().columns.at(0).xpath, std::string("@id"));

        main()->addFilesFromOutside({QString::fromStdString(folder_->write("one.xml", "<r/>").string())});
        QTRY_COMPARE(stored().files.size(), std::size_t(1));
        find<QTreeWidget>("lvFiles")->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
        QTRY_VERIFY(!stored().files.at(0).checked);

        // The stored width is that of the frame, not of the inner area that resize() sets, hence
        // the comparison with frameGeometry().
        main()->resize(main()->width() + 40, main()->height());
        QTRY_COMPARE(stored().width, main()->frameGeometry().width());

        // A kill: the windows go without closing, and the next start finds the session as it was.
        windows_.reset();
        openWindows();
        QCOMPARE(find<QPlainTextEdit>("memXPath")->toPlainText(), QString("//r"));
        QCOMPARE(texts(find<QTreeWidget>("lvColumns"), 1), QStringList({"@id"}));
        QCOMPARE(find<QTreeWidget>("lvFiles")->topLevelItem(0)->checkState(0), Qt::Unchecked);
    }

    void outerBoundsComeBackExactlyAtEveryStart() {
        // Several starts in a row bring out errors that add up. If the inner size were stored and
        // then used as the outer one, the window would shrink by its frame at each start.
        for (int start = 0; start < 3; ++start) {
            QCOMPARE(main()->frameGeometry().size(), QSize(800, 600)); // the design size, frame included
            restart();
        }
        main()->setGeometry(QRect(150, 120, 900, 640)); // the inner bounds
        const QRect outer = main()->frameGeometry();
        for (int start = 0; start < 3; ++start) {
            restart();
            QCOMPARE(main()->frameGeometry(), outer);
        }
        auto read = quintarel::ReadSettings(settingsFile()).value();
        // Left and top are optional, since a settings file may lack a position; after a close both
        // must be there.
        QCOMPARE(QRect(*read->left, *read->top, read->width, read->height), outer);
    }

    void storedNumbersAreBroughtIntoRange() {
        main()->close();
        // The sizes are the largest and the smallest 32-bit integers, so adding a frame or a
        // margin before limiting them would overflow. The position lies far off to the right and
        // above the screen.
        folder_->write("Settings.xml", "<Settings><WindowState>0</WindowState><MainWidth>2147483647</MainWidth>"
                                       "<MainHeight>-2147483648</MainHeight><MainLeft>100000</MainLeft>"
                                       "<MainTop>-100000</MainTop><PageControlHeight>-2147483648</PageControlHeight>"
                                       "</Settings>");
        openWindows();
        const QRect screen = main()->screen()->availableGeometry();
        QVERIFY2(screen.contains(main()->frameGeometry()), qPrintable(QString("%1,%2 %3x%4")
                                                                          .arg(main()->frameGeometry().x())
                                                                          .arg(main()->frameGeometry().y())
                                                                          .arg(main()->frameGeometry().width())
                                                                          .arg(main()->frameGeometry().height())));
        // The width of 2147483647 is cut to what the screen offers, and the height of -2147483648
        // is raised to 500.
        QCOMPARE(main()->frameGeometry().width(), screen.width());
        QCOMPARE(main()->frameGeometry().height(), 500); // the least height
        QVERIFY(find<QTabWidget>("PageControl")->height() >= 0);
        restart(); // and they stay so
        QVERIFY(screen.contains(main()->frameGeometry()));
    }

    void aLowPageAreaComesBackAsLow() {
        main()->close();
        folder_->write("Settings.xml", "<Settings><WindowState>0</WindowState><MainWidth>900</MainWidth>"
                                       "<MainHeight>700</MainHeight><PageControlHeight>150</PageControlHeight>"
                                       "</Settings>");
        openWindows();
        auto* pages = find<QTabWidget>("PageControl");
        // The layout settles only after the windows have opened, so the height is waited for and
        // not read once.
        QTRY_COMPARE(pages->height(), 150);
        restart();
        QTRY_COMPARE(find<QTabWidget>("PageControl")->height(), 150);
        // The restart has saved the settings again. The value must still be 150, not a height
        // taken before the layout had settled.
        QCOMPARE(*quintarel::ReadSettings(settingsFile()).value()->pageControlHeight, 150);
    }

    void aMaximizedWindowComesBackMaximized() {
        main()->showMaximized();
        restart();
        // The maximized state is stored as 2. This reads the file after the next start, so the
        // start must not have replaced the state with another.
        QCOMPARE(quintarel::ReadSettings(settingsFile()).value()->windowState, 2);
        QVERIFY(main()->windowState() & Qt::WindowMaximized);
    }

    void anUnwritableSettingsFileIsToldAndTheWindowStillCloses() {
        // The blocker makes Settings.xml a folder that is not empty, which a file cannot replace,
        // so the save at closing fails. The window must close all the same and not hold the user
        // back.
        folder_->write("Settings.xml/blocker", "x"); // a folder where the file should go
        MessageBoxes::setNextAnswer(QMessageBox::Ok);
        main()->close();
        QVERIFY(!main()->isVisible());
        auto shown = MessageBoxes::takeLastShown();
        QVERIFY(shown);
        QCOMPARE(shown->icon, QMessageBox::Critical);
        QVERIFY(shown->text.contains("Settings.xml"));
    }

    void favoritesAreAddedWithUniqueNamesAndChosen() {
        find<QPlainTextEdit>("memXPath")->setPlainText("//Item");
        find<QTreeWidget>("lvColumns")->addTopLevelItem(new QTreeWidgetItem({"Cmp", "a < b & c > d"}));
        addFavorite(std::nullopt); // cancelled
        addFavorite(QString());    // empty
        QCOMPARE(queries()->topLevelItemCount(), 0);
        addFavorite("Prices");
        // Names clash regardless of case: "prices" becomes "prices 2", and the next "Prices" finds
        // both the plain name and number 2 taken and becomes "Prices 3".
        addFavorite("prices");
        addFavorite("Prices");
        // A clash is settled by the number alone, without a message box.
        auto asked = MessageBoxes::takeLastShown();
        QVERIFY(!asked);
        QCOMPARE(texts(queries(), 1), QStringList({"Prices", "prices 2", "Prices 3"}));
        QCOMPARE(texts(queries(), 0), QStringList({"1", "2", "3"}));

        // Choosing the first puts its expression and columns back into a window without columns.
        find<QPlainTextEdit>("memXPath")->setPlainText("other");
        find<QTreeWidget>("lvColumns")->clear();
        QVERIFY(!find<QLabel>("lblAddColumn")->isHidden());
        // The last argument opens the favorites window, and the middle one works in it while it is
        // open. What the choice did to the main window is therefore checked after the call.
        QVERIFY(WhileModal(
            favorites(),
            [&] {
                // Making a row current fills the preview below the list with its expression and
                // columns, before anything is chosen.
                queries()->setCurrentItem(queries()->topLevelItem(0));
                QCOMPARE(favorites()->findChild<QPlainTextEdit*>("memQuery")->toPlainText(), QString("//Item"));
                QCOMPARE(texts(favorites()->findChild<QTreeWidget*>("lvColumns"), 1), QStringList({"a < b & c > d"}));
                QTest::keyClick(queries(), Qt::Key_Return);
            },
            [&] { action("AShowFavorites")->trigger(); }));
        QCOMPARE(find<QPlainTextEdit>("memXPath")->toPlainText(), QString("//Item"));
        QCOMPARE(texts(find<QTreeWidget>("lvColumns"), 1), QStringList({"a < b & c > d"}));
        QVERIFY(find<QLabel>("lblAddColumn")->isHidden());
        QVERIFY(action("AShowResult")->isEnabled());

        // Closing with "Close" changes nothing.
        find<QPlainTextEdit>("memXPath")->setPlainText("kept");
        QVERIFY(WhileModal(
            favorites(), [&] { QTest::mouseClick(favorites()->findChild<QPushButton*>("btnClose"), Qt::LeftButton); },
            [&] { action("AShowFavorites")->trigger(); }));
        QCOMPARE(find<QPlainTextEdit>("memXPath")->toPlainText(), QString("kept"));
    }

    void anAddedFavoriteIsTheSelectedOne() {
        find<QPlainTextEdit>("memXPath")->setPlainText("//First");
        addFavorite("One");
        find<QPlainTextEdit>("memXPath")->setPlainText("//Second");
        addFavorite("Two");
        find<QPlainTextEdit>("memXPath")->setPlainText("other");
        QVERIFY(WhileModal(
            favorites(),
            [&] {
                // Comparing the whole selection shows that adding "Two" also took the selection
                // away from "One". The delete button must be enabled without a click on a row.
                QCOMPARE(queries()->selectedItems(), QList<QTreeWidgetItem*>({queries()->topLevelItem(1)}));
                QCOMPARE(favorites()->findChild<QPlainTextEdit*>("memQuery")->toPlainText(), QString("//Second"));
                QVERIFY(favorites()->findChild<QPushButton*>("btnDelete")->isEnabled());
                QTest::mouseClick(favorites()->findChild<QPushButton*>("btnSelect"), Qt::LeftButton);
            },
            [&] { action("AShowFavorites")->trigger(); }));
        QCOMPARE(find<QPlainTextEdit>("memXPath")->toPlainText(), QString("//Second"));
    }

    void theFavoritesWindowsLayoutAndFonts() {
        addFavorite("One");
        QVERIFY(WhileModal(
            favorites(),
            [&] {
                QCOMPARE(favorites()->size(), QSize(600, 500));
                for (const char* name : {"btnSelect", "btnDelete", "btnClose"}) {
                    auto* button = favorites()->findChild<QPushButton*>(name);
                    QCOMPARE(button->size(), QSize(81, 25));
                    // Maps the right edge of the button into the window: 600 wide less an edge at
                    // 592 leaves a margin of 8. With a width of 81 the button starts at 511.
                    QCOMPARE(favorites()->width() - button->mapTo(favorites(), QPoint(button->width(), 0)).x(), 8);
                }
                auto* panel = favorites()->findChild<QWidget*>("Panel1");
                QCOMPARE(panel->x(), 8);
                // The sum is 600 - 8 - 8 - 81 - 12 = 491: both margins, the button and a gap of at
                // most 12. Starting at 8, the panel must reach at least 499, with the buttons at
                // 511.
                QVERIFY2(panel->width() >= 600 - 8 - 8 - 81 - 12, qPrintable(QString::number(panel->width())));
                QVERIFY(FixedWidth(favorites()->findChild<QPlainTextEdit*>("memQuery")));
            },
            [&] { action("AShowFavorites")->trigger(); }));
        QVERIFY(FixedWidth(find<QPlainTextEdit>("memXPath")));
        QVERIFY(FixedWidth(windows_->columnDialog->findChild<QLineEdit*>("edtXPath")));
    }

    void theFavoritesWindowOpensWhereItWasLeft() {
        QList<QPoint> places;
        for (int showing = 0; showing < 3; ++showing)
            QVERIFY(WhileModal(
                favorites(),
                [&] {
                    // The position of the frame is settled only once the window is on the screen,
                    // so it is read after the window has been exposed.
                    QVERIFY(QTest::qWaitForWindowExposed(favorites()));
                    places << favorites()->frameGeometry().topLeft();
                },
                [&] { action("AShowFavorites")->trigger(); }));
        // Compares with three copies of the first place, so a drift from one showing to the next
        // fails.
        QCOMPARE(places, QList<QPoint>(3, places.first()));
        // The distance adds the horizontal and the vertical offset, so 4 pixels is the limit for
        // both together.
        const QPoint offset = favorites()->frameGeometry().center() - main()->frameGeometry().center();
        QVERIFY(offset.manhattanLength() <= 4); // centred on the main window
    }

    void aDoubleClickBelowTheQueriesSelectsAsEnterDoes() {
        find<QPlainTextEdit>("memXPath")->setPlainText("//Saved");
        addFavorite("One");
        find<QPlainTextEdit>("memXPath")->setPlainText("other");
        QVERIFY(WhileModal(
            favorites(),
            [&] {
                // The row's rectangle is in viewport coordinates, and item views take their mouse
                // input there, so the click goes to the viewport. A point 60 pixels under the only
                // row hits no item.
                const QRect row = queries()->visualItemRect(queries()->topLevelItem(0));
                QTest::mouseDClick(queries()->viewport(), Qt::LeftButton, {},
                                   QPoint(row.center().x(), row.bottom() + 60));
                QVERIFY(!favorites()->isVisible());
            },
            [&] { action("AShowFavorites")->trigger(); }));
        // The dialog must close as accepted. Hidden alone could also mean that it was dismissed.
        QCOMPARE(favorites()->result(), int(QDialog::Accepted));
    }

    void deletingAsksAndRenumbers() {
        for (const char* name : {"One", "Two", "Three"})
            addFavorite(name);
        QVERIFY(WhileModal(
            favorites(),
            [&] {
                // The middle row is the one to delete, so renumbering shows: "Three" moves from 3
                // to 2.
                queries()->setCurrentItem(queries()->topLevelItem(1));
                MessageBoxes::setNextAnswer(QMessageBox::Cancel);
                QTest::keyClick(queries(), Qt::Key_Delete);
                // After Cancel the three rows are still there. The key and the button lead to the
                // same question, so the second attempt needs an answer of its own.
                QCOMPARE(queries()->topLevelItemCount(), 3);
                auto asked = MessageBoxes::takeLastShown();
                QVERIFY(asked);
                QCOMPARE(asked->title, QString("Delete"));
                QCOMPARE(asked->text, QString("Would you like to delete \"Two\"?"));
                MessageBoxes::setNextAnswer(QMessageBox::Ok);
                QTest::mouseClick(favorites()->findChild<QPushButton*>("btnDelete"), Qt::LeftButton);
            },
            [&] { action("AShowFavorites")->trigger(); }));
        QCOMPARE(texts(queries(), 1), QStringList({"One", "Three"}));
        QCOMPARE(texts(queries(), 0), QStringList({"1", "2"}));
        QCOMPARE(storedFavorites(), QStringList({"One", "Three"})); // on disk at once
        // The number follows the position in the list: after one deletion the new entry gets 3,
        // not 4.
        addFavorite("Four");
        QCOMPARE(texts(queries(), 0), QStringList({"1", "2", "3"}));
    }

    void favoritesLiveInTheirFileBetweenRuns() {
        // The program's end writes the list even when nothing changed.
        QVERIFY(!std::filesystem::exists(folder_->path() / "Favorites.xml"));
        restart();
        QVERIFY(std::filesystem::exists(folder_->path() / "Favorites.xml"));

        // The text looks like an entity and a tag but is meant literally. Escaped once in the
        // fragment and once more in the file, it must not come back as "x & <y>".
        find<QTreeWidget>("lvColumns")->addTopLevelItem(new QTreeWidgetItem({"C", "x &amp; <y>"}));
        addFavorite("Kept");
        QCOMPARE(storedFavorites(), QStringList({"Kept"})); // on disk while the window lives on
        restart();
        QCOMPARE(texts(queries(), 1), QStringList({"Kept"}));
        QVERIFY(queries()->topLevelItem(0)->isSelected()); // the first row is selected at start
        QCOMPARE(texts(favorites()->findChild<QTreeWidget*>("lvColumns"), 1), QStringList({"x &amp; <y>"}));

        // An unreadable file is set aside, not overwritten, and the user is told.
        windows_.reset();
        folder_->write("Favorites.xml", "<Favorites><Queries><Query>");
        MessageBoxes::setNextAnswer(QMessageBox::Ok);
        openWindows();
        QCOMPARE(queries()->topLevelItemCount(), 0);
        QCOMPARE(setAside("Favorites.xml"), QStringList({"<Favorites><Queries><Query>"}));
        QVERIFY(toldAtStart_);
        QCOMPARE(toldAtStart_->icon, QMessageBox::Warning);
        QVERIFY2(toldAtStart_->text.contains("Favorites.xml.unreadable-"), qPrintable(toldAtStart_->text));
    }

    void anUnreadableSettingsFileIsSetAsideAndToldOnce() {
        // A plain restart would not do: the broken file has to be put in place between the close,
        // which saves, and the next opening.
        main()->close();
        folder_->write("Settings.xml", "<Settings><xPath>//mine");
        MessageBoxes::setNextAnswer(QMessageBox::Ok);
        openWindows();
        QVERIFY(main()->isVisible());
        QVERIFY(toldAtStart_);
        QCOMPARE(toldAtStart_->icon, QMessageBox::Warning);
        QVERIFY2(toldAtStart_->text.contains("Settings.xml.unreadable-"), qPrintable(toldAtStart_->text));
        // The start of an expression in the broken file is not taken over; the window starts with
        // default settings.
        QCOMPARE(find<QPlainTextEdit>("memXPath")->toPlainText(), QString());

        // The close writes a fresh file; the one set aside stays, and the next start says nothing.
        find<QPlainTextEdit>("memXPath")->setPlainText("//new");
        restart();
        QVERIFY(!toldAtStart_);
        QCOMPARE(find<QPlainTextEdit>("memXPath")->toPlainText(), QString("//new"));
        // Still a single file with its old contents: neither the save at closing nor the second
        // start has touched it or added another.
        QCOMPARE(setAside("Settings.xml"), QStringList({"<Settings><xPath>//mine"}));
    }
};

// Qt Test supplies main() here with an application object and runs the private slots as tests. The
// moc file is included below because the Q_OBJECT class is defined in a source file, not in a
// header.
QTEST_MAIN(PersistenceWindowTest)
#include "PersistenceWindowTest.moc"
