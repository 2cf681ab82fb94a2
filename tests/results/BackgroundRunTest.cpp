/*
 * Runs queries over generated files through the window's own widgets and checks the progress
 * dialog, cancelling and failures. prepare fills in the files, the XPath and the columns, and
 * triggering AShowResult starts the run. That call returns only when the run and its result window
 * are done, so the looking and clicking happen meanwhile, in a timer from whenReady or a callback
 * given to WhileModal. The progress delay and the run options outlast a single test: each test
 * sets its own delay, cleanup restores it, and tests that change the options reset them.
 */
#include "app/WindowFixture.h"
#include "results/RunWithProgress.h"
#include "ui/MessageBoxes.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stdexcept>

// Qt Test runs the private slots as tests, with init before and cleanup after each one. The
// helpers stand in the plain private section so that they are not taken for tests.
class BackgroundRunTest : public QObject, public quintarel::test::WindowFixture {
    Q_OBJECT

private:
    // Sets up a query over a file with `rows` rows.
    void prepare(int rows) {
        // Each row has its own number but shares its value with others: row 100 is <i
        // n='100'><v>value 3</v></i>, as 100 % 97 is 3.
        std::string text = "<r>";
        for (int i = 0; i < rows; ++i)
            text += "<i n='" + std::to_string(i) + "'><v>value " + std::to_string(i % 97) + "</v></i>";
        text += "</r>";
        auto* item = new QTreeWidgetItem({"1", QString::fromStdString(folder_->write("rows.xml", text).string()), ""});
        item->setCheckState(0, Qt::Checked);
        // The tree widget takes ownership of the items added. Nothing is cleared first, so a
        // second call in one test adds a second file and two more columns unless the caller
        // empties the lists.
        find<QTreeWidget>("lvFiles")->addTopLevelItem(item);
        find<QPlainTextEdit>("memXPath")->setPlainText("//i");
        find<QTreeWidget>("lvColumns")->addTopLevelItem(new QTreeWidgetItem({"n", "@n"}));
        find<QTreeWidget>("lvColumns")->addTopLevelItem(new QTreeWidgetItem({"v", "v"}));
    }
    // Null while no such dialog exists, so callers test for that before they ask whether it is
    // visible.
    QDialog* progress() const { return main()->findChild<QDialog*>("dlgRunProgress"); }
    int shownRows() const { return windows_->resultWindow->findChild<QTableView*>("lvResult")->model()->rowCount(); }
    // Calls `check` every few milliseconds until it returns true.
    void whenReady(const std::function<bool()>& check) {
        // The timer fires only while an event loop runs, which here means during the triggered
        // run. `check` is copied into the connection and outlives this call, so locals it captures
        // by reference must last until it has returned true. The timer is removed with deleteLater
        // because it is still emitting its own signal at that point.
        auto* timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [timer, check] {
            if (check())
                timer->deleteLater();
        });
        timer->start(5);
    }

private slots:
    void init() { openWindows(); }
    void cleanup() {
        // Runs after a failed test too, since a failing QVERIFY leaves only the test function.
        quintarel::SetProgressDelay(std::chrono::milliseconds(300));
        closeWindows();
    }

    void aQuickRunShowsNoProgress() {
        // An hour cannot pass during a run over ten rows, so the dialog's absence does not hang on
        // the machine's speed.
        quintarel::SetProgressDelay(std::chrono::hours(1));
        prepare(10);
        bool sawProgress = false;
        QVERIFY(WhileModal(
            windows_->resultWindow.get(), [&] { sawProgress = progress() != nullptr; },
            [&] { action("AShowResult")->trigger(); }));
        QVERIFY(!sawProgress);
        QCOMPARE(shownRows(), 10);
    }

    void aSlowRunShowsItsProgressAndTheResult() {
        quintarel::SetProgressDelay(std::chrono::milliseconds(0));
        // Enough rows for the run to last until a 5 ms timer has found the dialog visible.
        prepare(200000);
        QString sources;
        whenReady([&] {
            if (progress() == nullptr || !progress()->isVisible())
                return false;
            // The text is copied during the run, not read from the dialog afterwards. If the
            // dialog was never seen it stays empty and the check on "Sources: " fails.
            sources = progress()->findChild<QLabel*>("lblProgressSources")->text();
            return true;
        });
        QVERIFY(WhileModal(
            windows_->resultWindow.get(), [&] {}, [&] { action("AShowResult")->trigger(); }));
        QVERIFY2(sources.startsWith("Sources: "), qPrintable(sources));
        QCOMPARE(shownRows(), 200000);
    }

    void theProgressWindowShowsTheArrowOverItself() {
        quintarel::SetProgressDelay(std::chrono::milliseconds(0));
        prepare(400000);
        QList<Qt::CursorShape> seen;
        // BlankCursor stands for "no override set", which keeps a missing cursor distinct from
        // both shapes expected below.
        auto cursor = [] {
            return QGuiApplication::overrideCursor() != nullptr ? QGuiApplication::overrideCursor()->shape()
                                                                : Qt::BlankCursor;
        };
        whenReady([&] {
            if (progress() == nullptr || !progress()->isVisible())
                return false;
            auto* cancel = progress()->findChild<QPushButton*>("btnCancelRun");
            seen << cursor();
            // The enter and leave events are made here and sent straight to the dialog, so the
            // outcome does not depend on where the real pointer is.
            QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), cancel->mapToGlobal(QPointF(5, 5)));
            QApplication::sendEvent(progress(), &enter);
            seen << cursor();
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(progress(), &leave);
            seen << cursor();
            // Entering again puts the arrow back before the click, so the run is cancelled with
            // both cursors set and the last check covers the arrow as well.
            QApplication::sendEvent(progress(), &enter);
            QTest::mouseClick(cancel, Qt::LeftButton);
            return true;
        });
        action("AShowResult")->trigger();
        QCOMPARE(seen, QList<Qt::CursorShape>({Qt::WaitCursor, Qt::ArrowCursor, Qt::WaitCursor}));
        QVERIFY(QGuiApplication::overrideCursor() == nullptr); // every cursor set is taken back
    }

    // A single source read in parts on several threads moves the bar by the bytes all parts have read.
    void aSourceReadSplitShowsItsBytesRead() {
        quintarel::SetProgressDelay(std::chrono::milliseconds(0));
        prepare(200000);
        // Atomic because the hook runs on the reading threads while the timer's check reads the
        // count on the test's thread.
        std::atomic<std::size_t> parts{0};
        // The fourth part waits until the bar has been seen part-way (or long enough to fail), so that
        // however fast the others go, the run cannot end before the bar is looked at.
        std::mutex seen;
        std::condition_variable seenChanged;
        bool partway = false;
        quintarel::RunOptions split(2, quintarel::RunOptions::Streaming::Always);
        // A row takes at least 27 bytes, so the file exceeds 5 MB and parts of 64 KiB give more
        // than 80 of them, well past the fourth that waits.
        split.partBytes = 64 << 10;
        split.faultHook = [&](quintarel::RunStage stage, std::size_t part) {
            if (stage != quintarel::RunStage::PartStart)
                return;
            ++parts;
            // Parts are numbered from zero, so 3 is the fourth. Waiting releases the lock, which
            // lets the check below take it, and the predicate covers a notice given before the
            // wait began. After 20 seconds the part goes on, so a bar that never moves fails the
            // test instead of hanging it.
            if (part == 3) {
                std::unique_lock lock(seen);
                seenChanged.wait_for(lock, std::chrono::seconds(20), [&] { return partway; });
            }
        };
        quintarel::SetRunOptions(split);
        whenReady([&] {
            if (progress() == nullptr || !progress()->isVisible())
                return false;
            auto* bar = progress()->findChild<QProgressBar*>("pbProgress");
            // A value strictly between the ends counts only once a second part has started;
            // otherwise one part alone could have moved the bar.
            if (parts.load() <= 1 || bar->value() <= bar->minimum() || bar->value() >= bar->maximum())
                return false;
            // The flag is set under the mutex the waiting part uses, or the notice could fall
            // between its test of the flag and its sleep and be lost.
            const std::lock_guard lock(seen);
            partway = true;
            seenChanged.notify_all();
            return true;
        });
        // The outcome is kept and checked only after the options are reset: a failing QVERIFY
        // returns at once and would leave a hook that refers to locals of this test.
        const bool shown = WhileModal(
            windows_->resultWindow.get(), [&] {}, [&] { action("AShowResult")->trigger(); });
        quintarel::SetRunOptions({});
        QVERIFY(shown);
        QVERIFY2(parts.load() > 1, "the source was not read in parts");
        const std::lock_guard lock(seen);
        QVERIFY2(partway, "the bar never stood between its ends while the parts were read");
        QCOMPARE(shownRows(), 200000);
    }

    // Reading a small file is quick; evaluating its rows may not be: the bar then counts the rows.
    void theBarCountsTheRowsEvaluatedOnceAllIsRead() {
        quintarel::SetProgressDelay(std::chrono::milliseconds(0));
        prepare(30000);
        // Row k has k rows before it, so counting them afresh for each of 30000 rows visits some
        // 450 million nodes, far more work than reading the file.
        find<QTreeWidget>("lvColumns")->addTopLevelItem(new QTreeWidgetItem({"before", "count(preceding::i)"}));
        QString seen;
        QElapsedTimer waited;
        waited.start();
        whenReady([&] {
            if (progress() == nullptr || !progress()->isVisible())
                return false;
            auto* bar = progress()->findChild<QProgressBar*>("pbProgress");
            // Until the bar shows rows short of its maximum the check asks to be called again.
            // After 20 seconds it gives up and cancels with `seen` still empty, which the last
            // line reports.
            if (bar->text().startsWith("Evaluating rows: ") && bar->value() < bar->maximum())
                seen = bar->text();
            else if (waited.elapsed() < 20000)
                return false;
            QTest::mouseClick(progress()->findChild<QPushButton*>("btnCancelRun"), Qt::LeftButton);
            return true;
        });
        // A run that ends before it is cancelled shows its result: closed, the test goes on to fail.
        QVERIFY(!WhileModal(
            windows_->resultWindow.get(), [] {}, [&] { action("AShowResult")->trigger(); }));
        QVERIFY2(!seen.isEmpty(), "the bar never showed the rows being evaluated");
    }

    void cancelKeepsThePreviousResult() {
        // The first run gives a known result of three rows; the long delay keeps the dialog out of
        // it.
        quintarel::SetProgressDelay(std::chrono::hours(1));
        prepare(3);
        QVERIFY(WhileModal(
            windows_->resultWindow.get(), [] {}, [&] { action("AShowResult")->trigger(); }));
        QCOMPARE(shownRows(), 3);

        quintarel::SetProgressDelay(std::chrono::milliseconds(0));
        // The second query differs in both size and shape: 400000 rows and a single column of its
        // own. Had its result replaced the first, the row count and the column count would both
        // show it.
        find<QTreeWidget>("lvFiles")->clear();
        prepare(400000);
        find<QTreeWidget>("lvColumns")->clear();
        find<QTreeWidget>("lvColumns")->addTopLevelItem(new QTreeWidgetItem({"n", "@n"}));
        whenReady([&] {
            if (progress() == nullptr || !progress()->isVisible())
                return false;
            QTest::mouseClick(progress()->findChild<QPushButton*>("btnCancelRun"), Qt::LeftButton);
            return true;
        });
        bool resultShown = false;
        // A result window shown by mistake would hold the test in its modal loop, so this timer
        // records it and closes it. It has to be started before the trigger, which does not return
        // until the run ends.
        auto* guard = new QTimer(this);
        connect(guard, &QTimer::timeout, this, [&] {
            if (windows_->resultWindow->isVisible()) {
                resultShown = true;
                windows_->resultWindow->reject();
            }
        });
        guard->start(5);
        action("AShowResult")->trigger();
        // Stopped before the test returns, because its function refers to the local `resultShown`.
        guard->stop();
        QVERIFY(!resultShown);
        QCOMPARE(shownRows(), 3);
        // Three columns: the row number, n and v of the first query.
        QCOMPARE(windows_->resultWindow->findChild<QTableView*>("lvResult")->model()->columnCount(), 3);
    }

    // A run that fails where nothing guards it shows the error; the window, the user's query and
    // the previous result are all still there.
    void aFailingRunKeepsTheWindowAndTheWork() {
        quintarel::SetProgressDelay(std::chrono::hours(1));
        prepare(3);
        QVERIFY(WhileModal(
            windows_->resultWindow.get(), [] {}, [&] { action("AShowResult")->trigger(); }));
        QCOMPARE(shownRows(), 3);

        quintarel::RunOptions failing;
        // Throws only at the merge, so the sources have been read and the run is well under way
        // when it fails.
        failing.faultHook = [](quintarel::RunStage stage, std::size_t) {
            if (stage == quintarel::RunStage::Merge)
                throw std::length_error("The result is too large: one column holds more than 4 GiB of text");
        };
        quintarel::SetRunOptions(failing);
        // Drops any box recorded earlier, so that the one taken below belongs to this run. The
        // answer is set in advance because the box appears inside the trigger call.
        quintarel::ui::MessageBoxes::takeLastShown();
        quintarel::ui::MessageBoxes::setNextAnswer(QMessageBox::Ok);
        action("AShowResult")->trigger();
        // Reset before the first check, since a failing check returns and would leave later tests
        // with a run that throws.
        quintarel::SetRunOptions({});

        const auto shown = quintarel::ui::MessageBoxes::takeLastShown();
        QVERIFY(shown.has_value());
        QCOMPARE(shown->icon, QMessageBox::Critical);
        QVERIFY2(shown->text.contains("The result is too large"), qPrintable(shown->text));
        QVERIFY(main()->isVisible());
        QCOMPARE(find<QTreeWidget>("lvFiles")->topLevelItemCount(), 1);
        QCOMPARE(find<QPlainTextEdit>("memXPath")->toPlainText(), QString("//i"));
        QCOMPARE(find<QTreeWidget>("lvColumns")->topLevelItemCount(), 2);
        QCOMPARE(shownRows(), 3);
    }
};

// Supplies main with a QApplication. The class is defined in this source file, so the moc output
// has to be included after it.
QTEST_MAIN(BackgroundRunTest)
#include "BackgroundRunTest.moc"
