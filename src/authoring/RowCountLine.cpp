/*
 * Shows the number of selected rows, or a problem, in one of two labels that take each other's
 * place. Each edit goes through restart(), which cancels the running count and starts the pause
 * again; when the pause runs out, count() takes a fresh query and hands it to the background task.
 * The task's result comes back to show().
 */
#include "authoring/RowCountLine.h"

#include "authoring/FirstSourceName.h"
#include "ui/InsertBeside.h"
#include "ui/MessageLabel.h"
#include "ui/ThemeColours.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>

namespace quintarel {
namespace {

// A count or why there is none.
struct Counted {
    // Means something only while `error` is empty; a failed selection leaves it at 0.
    std::size_t rows = 0;
    std::optional<XPathError> error;
};

} // namespace

RowCountLine::RowCountLine(QWidget* window, QPlainTextEdit* editor, std::function<Query()> query,
                           const QAbstractButton* clipboard)
    : QObject(window), query_(std::move(query)), clipboard_(clipboard), line_(new QLabel(editor->parentWidget())),
      problem_(new QLabel(editor->parentWidget())),
      lblRowsIn_(ui::AddMessageLabel(window, "lblRowsIn", tr("%1 rows in %2"))),
      lblOneRowIn_(ui::AddMessageLabel(window, "lblOneRowIn", tr("1 row in %1"))),
      lblCountingIn_(ui::AddMessageLabel(window, "lblCountingIn", tr("Counting rows in %1 ..."))), counter_(this) {
    line_->setObjectName("lblRowCount");
    problem_->setObjectName("lblRowCountProblem");
    for (QLabel* label : {line_, problem_}) {
        // Source names and error messages may hold "<" or "&", which must appear as they are and
        // not be read as markup.
        label->setTextFormat(Qt::PlainText);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    ui::ShowInThemeColour(problem_, &ui::ThemeColours::caution);
    problem_->hide();
    ui::InsertBeside(editor, problem_);
    ui::InsertBeside(editor, line_);
    // Starting a running timer begins its interval anew, so a burst of typing leads to one count,
    // 400 ms after the last change.
    pause_.setSingleShot(true);
    pause_.setInterval(kPauseMs);
    connect(&pause_, &QTimer::timeout, this, &RowCountLine::count);
    connect(editor, &QPlainTextEdit::textChanged, this, &RowCountLine::restart);
}

void RowCountLine::restart() {
    // Cancelled at once and not when the pause ends, so no work goes on for an outdated
    // expression.
    counter_.cancel();
    pause_.start();
}

void RowCountLine::count() {
    const Query query = query_();
    const std::optional<FirstSource> source = FirstSourceOf(query);
    // With no source or a blank expression there is nothing to count, and an empty line replaces
    // the earlier result.
    if (!source || TrimRowExpression(query.rowExpression).empty()) {
        show({}, false);
        return;
    }
    const QString name = FirstSourceName(query, *source, clipboard_->text());
    show(lblCountingIn_->text().arg(name), false);
    counter_.start(
        [query, source = *source](std::stop_token stop) {
            // Works on its own copies of the query and the source and touches no widget, so the
            // window can change meanwhile.
            Counted counted;
            auto selected = SelectRows(query, source, stop);
            if (selected)
                counted.rows = selected->rows.size();
            else
                counted.error = std::move(selected).error();
            return counted;
        },
        [this, name](const Counted& counted) {
            // A cancelled count leaves the labels alone: its result is out of date.
            if (counted.error && counted.error->kind == Error::Kind::Cancelled)
                return;
            // An error without an expression is shown with the source's name in front; one with an
            // expression describes itself.
            if (counted.error && counted.error->expression.empty())
                show(name + ": " + QString::fromStdString(counted.error->message), true);
            else if (counted.error)
                show(QString::fromStdString(counted.error->describe()), true);
            else if (counted.rows == 1)
                show(lblOneRowIn_->text().arg(name), false);
            else
                show(lblRowsIn_->text().arg(QLocale().toString(static_cast<qulonglong>(counted.rows)), name), false);
        },
        [this](const Error& error) { show(QString::fromStdString(error.message), true); });
}

void RowCountLine::show(const QString& text, bool problem) {
    (problem ? problem_ : line_)->setText(text);
    (problem ? line_ : problem_)->clear();
    line_->setVisible(!problem);
    problem_->setVisible(problem);
}

} // namespace quintarel
