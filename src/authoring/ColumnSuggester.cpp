/*
 * Turns the first rows of the first source into a choice of columns. suggest takes one copy of the
 * query, has readInBackground select the rows and derive the columns on a background task, and
 * then shows either one problem message or the dialog with the columns found. The wait is a nested
 * event loop, so suggest still reads from top to bottom although the work runs elsewhere. The
 * chosen columns leave through columnsChosen; appending them is left to the receiver.
 */
#include "authoring/ColumnSuggester.h"

#include "authoring/ColumnSuggestions.h"
#include "authoring/FirstSourceName.h"
#include "authoring/SuggestColumnsDialog.h"
#include "query/RunError.h"
#include "ui/ActionBinding.h"
#include "ui/BackgroundTask.h"
#include "ui/InsertBeside.h"
#include "ui/MessageBoxes.h"
#include "ui/MessageLabel.h"

#include <QAction>
#include <QEventLoop>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>

#include <memory>

namespace quintarel {
namespace {

// How long reading may take before its progress window shows.
constexpr int kProgressDelayMs = 300;

} // namespace

// The button is created in the parent widget of the neighbour, so the neighbour must already exist
// and have its place. The message texts live in labels and are read from them at the moment of
// use, not kept as strings.
ColumnSuggester::ColumnSuggester(QWidget* window, QAbstractButton* neighbour, std::function<Query()> query,
                                 const QAbstractButton* clipboard, std::function<QStringList()> headings)
    : QObject(window), window_(window), query_(std::move(query)), clipboard_(clipboard), headings_(std::move(headings)),
      lblSuggestColumnsTitle_(ui::AddMessageLabel(window, "lblSuggestColumnsTitle", tr("Suggest columns"))),
      lblJoinRepeated_(
          ui::AddMessageLabel(window, "lblJoinRepeated", tr("Join the repeated elements, separated by commas"))),
      lblNoCheckedSource_(ui::AddMessageLabel(window, "lblNoCheckedSource", tr("No source is checked."))),
      lblSourceNotRead_(ui::AddMessageLabel(window, "lblSourceNotRead", tr("\"%1\" cannot be read: %2"))),
      lblSelectsNothing_(
          ui::AddMessageLabel(window, "lblSelectsNothing", tr("The row expression selects nothing in \"%1\"."))),
      lblReadingRows_(ui::AddMessageLabel(window, "lblReadingRows", tr("Reading the rows of \"%1\" ..."))),
      lblCancelReading_(ui::AddMessageLabel(window, "lblCancelReading", tr("Cancel"))),
      lblNothingToSuggest_(
          ui::AddMessageLabel(window, "lblNothingToSuggest",
                              tr("The rows in \"%1\" have no attributes and no child elements with text."))) {
    auto* action = new QAction(tr("Suggest columns"), window);
    action->setObjectName("ASuggestColumns");
    action->setStatusTip(tr("Columns from the attributes and child elements of the first rows"));
    auto* button = new QPushButton(neighbour->parentWidget());
    button->setObjectName("btnSuggestColumns");
    ui::BindButtonToAction(button, action);
    ui::InsertBeside(neighbour, button);
    connect(action, &QAction::triggered, this, &ColumnSuggester::suggest);
}

// The loop ends in one of three ways: the result arrives, the task reports an error, or the user
// cancels. The first two fill `found` before they quit the loop, so an empty return means that
// cancelling came first.
std::optional<ColumnSuggester::Suggestions>
ColumnSuggester::readInBackground(const Query& query, const FirstSource& source, const QString& name) {
    // The window waits in a loop of its own, so that it stays painted and the reading can be cancelled.
    QProgressDialog progress(lblReadingRows_->text().arg(name), QString(), 0, 0, window_);
    progress.setWindowTitle(lblSuggestColumnsTitle_->text());
    progress.setCancelButtonText(lblCancelReading_->text());
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(kProgressDelayMs);
    // `found` and `waiting` are declared before `reader` because its handlers refer to them;
    // locals are destroyed in reverse order, so the reader goes first.
    std::optional<Suggestions> found;
    QEventLoop waiting;
    ui::BackgroundTask reader;
    // The work captures the query and the source by value, so it shares neither with the waiting
    // function. It gets the stop token to pass on to SelectRows.
    reader.start(
        [query, source](std::stop_token stop) {
            Suggestions read;
            auto selected = SelectRows(query, source, stop);
            if (!selected) {
                read.error = std::move(selected).error();
                return read;
            }
            // The row count is kept beside the columns so that suggest can tell an expression that
            // selects nothing from rows that offer nothing.
            read.rows = selected->rows.size();
            read.columns = SuggestColumns(selected->rows);
            return read;
        },
        [&](Suggestions read) {
            found = std::move(read);
            waiting.quit();
        },
        [&](const Error& error) {
            // A failure of the task itself gets an empty expression, which makes suggest report it
            // as a source that cannot be read.
            found = Suggestions{{}, 0, XPathError{error.message, std::nullopt, "", error.kind}};
            waiting.quit();
        });
    connect(&progress, &QProgressDialog::canceled, &waiting, &QEventLoop::quit);
    waiting.exec();
    // After a cancel the task may still be running, and this asks it to stop.
    reader.cancel();
    return found;
}

void ColumnSuggester::suggest() {
    const Query query = query_();
    const std::optional<FirstSource> source = FirstSourceOf(query);
    if (!source) {
        ui::MessageBoxes::showError(window_, lblNoCheckedSource_->text());
        return;
    }
    const QString name = FirstSourceName(query, *source, clipboard_->text());
    const std::optional<Suggestions> found = readInBackground(query, *source, name);
    if (!found)
        return; // cancelled
    QString problem;
    // The error is tested first, because a failed reading also has zero rows and no columns and
    // would otherwise be reported as an empty selection. An error that carries an expression is
    // described as one in the row expression. In the other case both values go into a single arg
    // call, so a "%2" within the source name is not replaced.
    if (found->error)
        problem = found->error->expression.empty()
                      ? lblSourceNotRead_->text().arg(name, QString::fromStdString(found->error->message))
                      : QString::fromStdString(
                            RunError::InExpression(*found->error, ExpressionRole::Rows()).describeWithRole());
    else if (found->rows == 0)
        problem = lblSelectsNothing_->text().arg(name);
    else if (found->columns.empty())
        problem = lblNothingToSuggest_->text().arg(name);
    if (!problem.isEmpty()) {
        ui::MessageBoxes::showError(window_, problem);
        return;
    }
    const QStringList headings = headings_();
    // value() yields an empty string where headings has fewer than two entries, instead of
    // indexing past its end.
    auto dialog =
        std::make_unique<SuggestColumnsDialog>(window_, found->columns,
                                               SuggestColumnsTexts{lblSuggestColumnsTitle_->text(), headings.value(0),
                                                                   headings.value(1), lblJoinRepeated_->text()});
    if (dialog->exec() == QDialog::Accepted)
        emit columnsChosen(dialog->chosen());
}

} // namespace quintarel
