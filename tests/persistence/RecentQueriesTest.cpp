/*
 * Drives the recent queries of a drop-down menu through the application's windows: a query is set
 * and run, then read back from the texts of the menu. Around each test, init makes a fresh folder
 * and opens the windows with one source loaded, and cleanup closes them. The history file in that
 * folder outlives a restart within a test, so what the menu shows afterwards has come from the
 * disk.
 */
#include "app/WindowFixture.h"
#include "persistence/FavoritesFile.h"
#include "persistence/QueryHistory.h"
#include "ui/MessageBoxes.h"

#include <QMenu>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

using quintarel::ui::MessageBoxes;

// QObject stands first among the bases because moc requires it there. The private slots are what
// QTEST_MAIN runs, with init and cleanup around each test.
class RecentQueriesTest : public QObject, public quintarel::test::WindowFixture {
    Q_OBJECT

private:
    QPlainTextEdit* expression() const { return find<QPlainTextEdit>("memXPath"); }
    QMenu* menu() const { return find<QToolButton>("btnFavorites")->menu(); }
    std::filesystem::path historyFile() const { return folder_->path() / "History.xml"; }

    // Sets the query and runs it; returns whether the result window opened.
    bool run(const QString& xPath, const QString& column) {
        expression()->setPlainText(xPath);
        auto* columns = find<QTreeWidget>("lvColumns");
        columns->clear();
        columns->addTopLevelItem(new QTreeWidgetItem({column, column}));
        // The fields were filled from code, so the controls are brought up to date before the
        // action is triggered; a disabled QAction ignores trigger().
        main()->updateControlStates();
        return WhileModal(
            windows_->resultWindow.get(), [] {}, [&] { action("AShowResult")->trigger(); });
    }
    // The menu as the user sees it when it drops down; it is closed again afterwards.
    QStringList entries() {
        // popup() emits aboutToShow and returns at once, unlike exec(), so the actions can be read
        // while the menu is open.
        menu()->popup(main()->mapToGlobal(QPoint(0, 0)));
        QStringList texts;
        // A disabled entry gets " [off]" after its text, so one comparison of lists checks texts,
        // order and enabled states together.
        for (QAction* action : menu()->actions())
            if (!action->isSeparator())
                texts << action->text() + (action->isEnabled() ? "" : " [off]");
        menu()->hide();
        return texts;
    }
    // Triggers the entries whose text matches exactly. Without a match nothing happens, and a
    // wrong text shows only in what the caller checks next.
    void choose(const QString& text) {
        menu()->popup(main()->mapToGlobal(QPoint(0, 0)));
        for (QAction* action : menu()->actions())
            if (action->text() == text)
                action->trigger();
        menu()->hide();
    }
    void restart() {
        main()->close();
        openWindows();
    }

private slots:
    void init() {
        folder_ = std::make_unique<quintarel::test::TempDir>();
        openWindows();
        main()->addFilesFromOutside({QString::fromStdString(folder_->write("one.xml", "<r><i>1</i></r>").string())});
    }
    void cleanup() { closeWindows(); }

    void successfulRunsComeFirstOnceAndLastBetweenRuns() {
        QCOMPARE(entries(), QStringList({"Clear recent queries [off]"}));
        QVERIFY(run("//i", "a"));
        QVERIFY(run("//i\n  [1]", "b"));
        QVERIFY(run("//i", "a")); // the same query again moves up
        QVERIFY(run("//i", "b")); // other columns make another query
        // The bad expression brings up a message box, so its answer is set beforehand;
        // takeLastShown then confirms that one appeared.
        MessageBoxes::setNextAnswer(QMessageBox::Ok);
        QVERIFY(!run("//i[", "a")); // a rejected expression is not kept
        QVERIFY(MessageBoxes::takeLastShown());
        // The latest run stands first: (a) moved up when repeated, then (b) went ahead of it. The
        // menu shows the line break and blanks of the third as one space, while choosing it below
        // restores the text as typed.
        const QStringList expected = {"//i   (b)", "//i   (a)", "//i [1]   (b)", "Clear recent queries"};
        QCOMPARE(entries(), expected);

        restart();
        QCOMPARE(entries(), expected);
        choose("//i [1]   (b)");
        QCOMPARE(expression()->toPlainText(), QString("//i\n  [1]"));
        QCOMPARE(find<QTreeWidget>("lvColumns")->topLevelItem(0)->text(1), QString("b"));
        QCOMPARE(find<QTreeWidget>("lvColumns")->topLevelItemCount(), 1);

        choose("Clear recent queries");
        QCOMPARE(entries(), QStringList({"Clear recent queries [off]"}));
        // Clearing has to reach the file as well, or the old entries would be back after this
        // restart.
        restart();
        QCOMPARE(entries(), QStringList({"Clear recent queries [off]"}));
    }

    void theKeysOfADropDownOpenTheList() {
        auto* button = find<QToolButton>("btnFavorites");
        find<QTabWidget>("PageControl")->setCurrentIndex(2);
        const struct {
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
            bool drops;
        } keys[] = {{Qt::Key_Down, Qt::NoModifier, true},
                    {Qt::Key_Down, Qt::AltModifier, true},
                    {Qt::Key_F4, Qt::NoModifier, true},
                    {Qt::Key_Up, Qt::NoModifier, false}};
        for (const auto& key : keys) {
            bool dropped = false;
            // keyClick does not return while the menu is open, so the timer looks from inside the
            // menu's event loop, notes that it dropped and hides it. Without that the test would
            // hang on the first key that works.
            QTimer poll;
            connect(&poll, &QTimer::timeout, this, [&] {
                if (menu()->isVisible()) {
                    dropped = true;
                    menu()->hide();
                }
            });
            poll.start(1);
            QTest::keyClick(button, key.key, key.modifiers); // the list is open while this runs
            QCOMPARE(dropped, key.drops);
        }
    }

    void aFullHistoryDropsItsOldest() {
        std::vector<quintarel::RecentQuery> full;
        for (int i = 0; i < 20; ++i)
            full.push_back({"//q" + std::to_string(i), quintarel::BuildColumnsFragment({{"c", "."}})});
        QVERIFY(quintarel::WriteQueryHistory(historyFile(), full));
        restart();
        // Twenty queries and the clear entry make 21, and the count stays 21 after one more run
        // because the oldest query gives way.
        QCOMPARE(entries().size(), 21);
        QVERIFY(run("//i", "a"));
        const QStringList shown = entries();
        QCOMPARE(shown.size(), 21);
        QCOMPARE(shown.first(), QString("//i   (a)"));
        // Index 0 is the new query, so //q0 to //q18 fill 1 to 19, //q19 is gone and index 20 is
        // the clear entry.
        QCOMPARE(shown[19], QString("//q18   (c)"));
        QCOMPARE(quintarel::ReadQueryHistory(historyFile()).value().size(), std::size_t(20));
    }
};

QTEST_MAIN(RecentQueriesTest)
#include "RecentQueriesTest.moc"
