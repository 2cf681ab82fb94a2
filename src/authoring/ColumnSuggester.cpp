#include "authoring/ColumnSuggester.h"

#include "authoring/ColumnSuggestions.h"
#include "authoring/FirstSourceName.h"
#include "authoring/SuggestColumnsDialog.h"
#include "results/RunErrorText.h"
#include "ui/ActionBinding.h"
#include "ui/InsertBeside.h"
#include "ui/MessageBoxes.h"
#include "ui/MessageLabel.h"
#include "ui/WaitCursor.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>

#include <memory>

namespace quintarel {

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

void ColumnSuggester::suggest() {
    const Query query = query_();
    const std::optional<FirstSource> source = FirstSourceOf(query);
    if (!source) {
        ui::MessageBoxes::showError(window_, lblNoCheckedSource_->text());
        return;
    }
    const QString name = FirstSourceName(query, *source, clipboard_->text());
    std::vector<SuggestedColumn> suggestions;
    QString problem;
    {
        ui::WaitCursor wait;
        const auto selected = SelectRows(query, *source);
        if (!selected)
            problem = selected.error().expression.empty()
                          ? lblSourceNotRead_->text().arg(name, QString::fromStdString(selected.error().message))
                          : QString::fromStdString(DescribeRunError(selected.error(), query));
        else if (selected->rows.empty())
            problem = lblSelectsNothing_->text().arg(name);
        else if (suggestions = SuggestColumns(selected->rows); suggestions.empty())
            problem = lblNothingToSuggest_->text().arg(name);
    }
    if (!problem.isEmpty()) {
        ui::MessageBoxes::showError(window_, problem);
        return;
    }
    const QStringList headings = headings_();
    auto dialog =
        std::make_unique<SuggestColumnsDialog>(window_, std::move(suggestions),
                                               SuggestColumnsTexts{lblSuggestColumnsTitle_->text(), headings.value(0),
                                                                   headings.value(1), lblJoinRepeated_->text()});
    if (dialog->exec() == QDialog::Accepted)
        emit columnsChosen(dialog->chosen());
}

} // namespace quintarel
