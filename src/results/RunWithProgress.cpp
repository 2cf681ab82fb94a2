#include "results/RunWithProgress.h"

#include "ui/WaitCursor.h"

#include <QDialog>
#include <QEventLoop>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <thread>

namespace quintarel {
namespace {

std::chrono::milliseconds progressDelay{300};
constexpr int kRefreshMs = 100;

// The progress window of one run; it reads the run's counters, it never touches the run itself.
class RunProgressDialog : public QDialog {
public:
    RunProgressDialog(QWidget* parent, RunControl& control) : QDialog(parent), control_(control) {
        setObjectName("dlgRunProgress");
        setWindowTitle(tr("Running the query"));
        setModal(true);
        setMinimumWidth(440);
        sources_ = addLabel("lblProgressSources");
        file_ = addLabel("lblProgressFile");
        rows_ = addLabel("lblProgressRows");
        bar_ = new QProgressBar(this);
        bar_->setObjectName("pbProgress");
        bar_->setRange(0, 1000);
        cancel_ = new QPushButton(tr("Cancel"), this);
        cancel_->setObjectName("btnCancelRun");
        auto* layout = new QVBoxLayout(this);
        for (QWidget* widget : std::initializer_list<QWidget*>{sources_, file_, rows_, bar_})
            layout->addWidget(widget);
        layout->addWidget(cancel_, 0, Qt::AlignRight);
        connect(cancel_, &QPushButton::clicked, this, [this] {
            control_.cancel = true;
            cancel_->setEnabled(false);
            cancel_->setText(tr("Cancelling ..."));
        });
        ui::ShowArrowOver(this);
        connect(&refresh_, &QTimer::timeout, this, &RunProgressDialog::refresh);
        refresh_.start(kRefreshMs);
        refresh();
    }

    // A closed box cancels the run rather than hiding it.
    void reject() override { cancel_->click(); }

private:
    QLabel* addLabel(const char* name) {
        auto* label = new QLabel(this);
        label->setObjectName(name);
        label->setTextFormat(Qt::PlainText);
        return label;
    }

    void refresh() {
        sources_->setText(tr("Sources: %1 of %2").arg(control_.sourcesDone.load()).arg(control_.sourcesTotal.load()));
        file_->setText(QFileInfo(QString::fromStdString(control_.currentSource())).fileName());
        rows_->setText(tr("Rows: %1").arg(control_.rows.load()));
        const auto total = control_.bytesTotal.load();
        bar_->setValue(total == 0 ? 0
                                  : static_cast<int>(std::min<std::uint64_t>(1000, control_.bytesRead * 1000 / total)));
    }

    RunControl& control_;
    QLabel* sources_;
    QLabel* file_;
    QLabel* rows_;
    QProgressBar* bar_;
    QPushButton* cancel_;
    QTimer refresh_;
};

} // namespace

void SetProgressDelay(std::chrono::milliseconds delay) {
    progressDelay = delay;
}

std::optional<FinishedRun> RunWithProgress(QWidget* parent, const Query& query) {
    RunControl control;
    FinishedRun run;
    std::atomic<bool> finished{false};
    QEventLoop waiting;
    QObject receiver;
    std::thread worker([&] {
        run.report = RunQuery(query, run.table, &control);
        finished = true;
        QMetaObject::invokeMethod(
            &receiver, [&] { waiting.quit(); }, Qt::QueuedConnection);
    });
    // Quick runs never show the progress window; the user's input waits until the run is over.
    QTimer::singleShot(progressDelay, &waiting, &QEventLoop::quit);
    if (!finished)
        waiting.exec(QEventLoop::ExcludeUserInputEvents);
    if (!finished) {
        RunProgressDialog dialog(parent, control);
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &dialog, [&] {
            if (finished)
                dialog.accept();
        });
        poll.start(20);
        dialog.exec();
    }
    worker.join();
    if (run.report.cancelled)
        return std::nullopt;
    return run;
}

} // namespace quintarel
