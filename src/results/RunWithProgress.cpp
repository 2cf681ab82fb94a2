#include "results/RunWithProgress.h"

#include "ui/BackgroundTask.h"
#include "ui/WaitCursor.h"

#include <QDialog>
#include <QEventLoop>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace quintarel {
namespace {

std::chrono::milliseconds progressDelay{300};
RunOptions runOptions;
constexpr int kRefreshMs = 100;
constexpr int kBarSteps = 1000;

// The progress window of one run; it reads the run's counters, it never touches the run itself.
class RunProgressDialog : public QDialog {
public:
    RunProgressDialog(QWidget* parent, RunControl& control, const ProgressTexts& texts)
        : QDialog(parent), control_(control), texts_(texts) {
        setObjectName("dlgRunProgress");
        setWindowTitle(texts_.title);
        setModal(true);
        setMinimumWidth(440);
        sources_ = addLabel("lblProgressSources");
        file_ = addLabel("lblProgressFile");
        rows_ = addLabel("lblProgressRows");
        bar_ = new QProgressBar(this);
        bar_->setObjectName("pbProgress");
        bar_->setRange(0, kBarSteps);
        cancel_ = new QPushButton(texts_.cancel, this);
        cancel_->setObjectName("btnCancelRun");
        auto* layout = new QVBoxLayout(this);
        for (QWidget* widget : std::initializer_list<QWidget*>{sources_, file_, rows_, bar_})
            layout->addWidget(widget);
        layout->addWidget(cancel_, 0, Qt::AlignRight);
        connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
        ui::ShowArrowOver(this);
        connect(&refresh_, &QTimer::timeout, this, &RunProgressDialog::refresh);
        refresh_.start(kRefreshMs);
        refresh();
    }

private:
    QLabel* addLabel(const char* name) {
        auto* label = new QLabel(this);
        label->setObjectName(name);
        label->setTextFormat(Qt::PlainText);
        return label;
    }

    void refresh() {
        sources_->setText(texts_.sources.arg(control_.sourcesDone.load()).arg(control_.sourcesTotal.load()));
        file_->setText(QFileInfo(QString::fromStdString(control_.currentSource())).fileName());
        rows_->setText(texts_.rows.arg(control_.rows.load()));
        const auto total = control_.bytesTotal.load();
        if (total == 0 || control_.bytesRead.load() < total) {
            showPart(texts_.reading, control_.bytesRead.load(), total);
            return;
        }
        // Everything is read; what is left is evaluating the rows of loaded documents, which can take
        // longer than the reading did. Until their rows are known the bar only shows that work goes on.
        const std::size_t selected = control_.rowNodesSelected.load();
        const std::size_t evaluated = control_.rowNodesEvaluated.load();
        if (evaluated < selected)
            showPart(texts_.evaluating, evaluated, selected);
        else
            bar_->setRange(0, 0);
    }

    // The bar at `done` of `total` (none yet while the total is 0), with its text.
    void showPart(const QString& format, std::uint64_t done, std::uint64_t total) {
        bar_->setRange(0, kBarSteps);
        bar_->setFormat(format);
        bar_->setValue(total == 0 ? 0 : static_cast<int>(std::min<std::uint64_t>(kBarSteps, done * kBarSteps / total)));
    }

    RunControl& control_;
    const ProgressTexts texts_;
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

void SetRunOptions(RunOptions options) {
    runOptions = std::move(options);
}

std::optional<FinishedRun> RunWithProgress(QWidget* parent, const Query& query, const ProgressTexts& texts) {
    // The run may outlive this call when it is cancelled: it owns what it uses.
    auto control = std::make_shared<RunControl>();
    std::optional<FinishedRun> finished;
    QEventLoop waiting;
    QPointer<QDialog> progress;
    ui::BackgroundTask task;
    auto end = [&](FinishedRun run) {
        finished = std::move(run);
        waiting.quit();
        if (progress)
            progress->accept();
    };
    task.start(
        [query, control, options = runOptions](std::stop_token) {
            FinishedRun run;
            run.report = RunQuery(query, run.table, control.get(), options);
            return run;
        },
        end,
        [&](const Error& error) {
            FinishedRun failed;
            failed.report.error = RunError::Of(error);
            end(std::move(failed));
        });
    // Quick runs never show the progress window; the user's input waits until the run is over.
    QTimer::singleShot(progressDelay, &waiting, &QEventLoop::quit);
    waiting.exec(QEventLoop::ExcludeUserInputEvents);
    if (!finished) {
        RunProgressDialog dialog(parent, *control, texts);
        progress = &dialog;
        if (dialog.exec() != QDialog::Accepted) {
            // Cancelled: the run is let go, never waited for; whatever it still finds is dropped.
            control->requestCancel();
            return std::nullopt;
        }
    }
    if (!finished || finished->report.cancelled)
        return std::nullopt;
    return finished;
}

} // namespace quintarel
