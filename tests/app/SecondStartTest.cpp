#include "app/SingleInstance.h"
#include "app/WindowFixture.h"
#include "persistence/FavoritesFile.h"
#include "persistence/QueryHistory.h"
#include "persistence/RecentQueriesMenu.h"
#include "ui/Dialogs.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

#include <future>
#include <sys/stat.h>

using quintarel::ui::Dialogs;

// What a second start of the program meets: a running window to hand its files to, or (when two
// windows run over one folder all the same) files that both of them change.
class SecondStartTest : public QObject, public quintarel::test::WindowFixture {
    Q_OBJECT

private:
    QString socketPath() const { return QString::fromStdString((folder_->path() / "run" / "instance").string()); }
    QStringList listedFiles() const {
        QStringList paths;
        auto* list = find<QTreeWidget>("lvFiles");
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            paths << list->topLevelItem(i)->text(1);
        return paths;
    }
    // A later start's hand-over, on a thread of its own as in a process of its own; the running
    // window answers from this thread's event loop meanwhile.
    static bool HandOverWhileServing(const QString& socket, const QStringList& paths) {
        auto handing = std::async(std::launch::async, [=] { return quintarel::HandToRunningInstance(socket, paths); });
        if (!QTest::qWaitFor([&] { return handing.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
                             20000))
            qFatal("the hand-over did not end");
        return handing.get();
    }
    static void addFavorite(quintarel::AppWindows& windows, const QString& name) {
        Dialogs::setNextInputText(name);
        windows.mainWindow->findChild<QAction*>("AAddToFavorites")->trigger();
    }
    static QStringList shownFavorites(const quintarel::AppWindows& windows) {
        QStringList names;
        auto* list = windows.favoritesWindow->findChild<QTreeWidget*>("lvQueries");
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            names << list->topLevelItem(i)->text(0) + " " + list->topLevelItem(i)->text(1);
        return names;
    }
    // One text of each query a list file holds now.
    template <typename Query>
    static QStringList Stored(const quintarel::Expected<std::vector<Query>>& read, std::string Query::*text) {
        QStringList texts;
        for (const Query& query : read.value())
            texts << QString::fromStdString(query.*text);
        return texts;
    }
    QStringList storedFavorites() const {
        return Stored(quintarel::ReadFavorites(folder_->path() / "Favorites.xml"), &quintarel::FavoriteQuery::name);
    }
    QStringList storedHistory() const {
        return Stored(quintarel::ReadQueryHistory(folder_->path() / "History.xml"), &quintarel::RecentQuery::xPath);
    }
    static quintarel::RecentQueriesMenu* history(const quintarel::AppWindows& windows) {
        return windows.mainWindow->findChild<QToolButton*>("btnFavorites")->findChild<quintarel::RecentQueriesMenu*>();
    }

private slots:
    void init() {
        folder_ = std::make_unique<quintarel::test::TempDir>();
        openWindows();
    }
    void cleanup() { closeWindows(); }

    void aLaterStartHandsItsFilesToTheRunningWindow() {
        quintarel::InstanceServer server;
        connect(&server, &quintarel::InstanceServer::handedOver, main(),
                &quintarel::MainWindow::takeFilesFromLaterStart);
        QVERIFY(server.listen(socketPath()));
        struct stat folder {};
        QCOMPARE(stat((folder_->path() / "run").c_str(), &folder), 0);
        QCOMPARE(folder.st_mode & 0777, 0700u); // no one else can put a socket there

        const QString one = QString::fromStdString(folder_->write("one.xml", "<r/>").string());
        const QString two = QString::fromStdString(folder_->write("two.xml", "<r/>").string());
        main()->showMinimized();
        QVERIFY(HandOverWhileServing(socketPath(), {one, two}));
        QTRY_COMPARE(listedFiles(), QStringList({one, two}));
        QVERIFY(!main()->isMinimized()); // the window comes to the front

        // A start without files only brings the window forward.
        QVERIFY(HandOverWhileServing(socketPath(), {}));
        QCOMPARE(listedFiles(), QStringList({one, two}));

        // A second window over the same folder finds the first one there and does not take its place.
        quintarel::InstanceServer second;
        QVERIFY(!second.listen(socketPath()));
        QVERIFY(HandOverWhileServing(socketPath(), {}));
    }

    void withoutARunningWindowTheStartGoesOnAndReplacesALeftSocket() {
        QVERIFY(!HandOverWhileServing(socketPath(), {"/x.xml"}));
        folder_->write("run/instance", "left by a run that was killed");
        QVERIFY(!HandOverWhileServing(socketPath(), {"/x.xml"}));
        quintarel::InstanceServer server;
        QVERIFY(server.listen(socketPath()));
        QVERIFY(HandOverWhileServing(socketPath(), {}));
    }

    void twoWindowsOverOneFolderKeepWhatTheOtherAdded() {
        auto other = std::make_unique<quintarel::AppWindows>(quintarel::ProgramFiles::In(folder_->path()));
        find<QPlainTextEdit>("memXPath")->setPlainText("//first");
        addFavorite(*windows_, "First");
        other->mainWindow->findChild<QPlainTextEdit*>("memXPath")->setPlainText("//second");
        addFavorite(*other, "first"); // unique among what the file holds, not only what this window showed
        QCOMPARE(storedFavorites(), QStringList({"First", "first 2"}));
        QCOMPARE(shownFavorites(*other), QStringList({"1 First", "2 first 2"}));
        addFavorite(*windows_, "Third");
        QCOMPARE(shownFavorites(*windows_), QStringList({"1 First", "2 first 2", "3 Third"}));

        // Deleting in one window takes that favorite away and nothing the other one added since.
        auto* queries = other->favoritesWindow->findChild<QTreeWidget*>("lvQueries");
        queries->setCurrentItem(queries->topLevelItem(0));
        quintarel::ui::MessageBoxes::setNextAnswer(QMessageBox::Ok);
        QTest::mouseClick(other->favoritesWindow->findChild<QPushButton*>("btnDelete"), Qt::LeftButton);
        QCOMPARE(storedFavorites(), QStringList({"first 2", "Third"}));
        QCOMPARE(shownFavorites(*other), QStringList({"1 first 2", "2 Third"}));

        // The recent queries of both windows are kept, the latest first.
        history(*windows_)->remember("//a", "<Columns></Columns>");
        history(*other)->remember("//b", "<Columns></Columns>");
        history(*windows_)->remember("//c", "<Columns></Columns>");
        QCOMPARE(storedHistory(), QStringList({"//c", "//b", "//a"}));

        // The end of a window writes nothing of what it showed over what the other one did.
        main()->close();
        QCOMPARE(storedFavorites(), QStringList({"first 2", "Third"}));
        QCOMPARE(storedHistory(), QStringList({"//c", "//b", "//a"}));
        other->mainWindow->close();
        QCOMPARE(storedFavorites(), QStringList({"first 2", "Third"}));
    }
};

QTEST_MAIN(SecondStartTest)
#include "SecondStartTest.moc"
