#pragma once

#include "authoring/ColumnSuggestions.h"
#include "query/FirstSourceRows.h"

#include <QObject>

#include <functional>
#include <optional>
#include <vector>

class QAbstractButton;
class QAction;
class QLabel;
class QWidget;

namespace quintarel {

// "Suggest columns": reads the first rows the row expression selects in the first source and
// offers a column for each attribute and child element with text, to check and append.
class ColumnSuggester : public QObject {
    Q_OBJECT
public:
    // Puts its button beside `neighbour` (the "Add Column" button); `query` gives the window's query
    // now, `clipboard` names the clipboard source; `headings` gives the column list's headings.
    ColumnSuggester(QWidget* window, QAbstractButton* neighbour, std::function<Query()> query,
                    const QAbstractButton* clipboard, std::function<QStringList()> headings);

signals:
    // The columns the user chose, to be appended.
    void columnsChosen(const std::vector<QueryColumn>& columns);

private:
    // What the first rows hold, or why they cannot be read.
    struct Suggestions {
        std::vector<SuggestedColumn> columns;
        std::size_t rows = 0;
        std::optional<XPathError> error;
    };

    void suggest();
    // Reads the rows in the background while the window waits, with a progress window after a
    // moment; none when the user cancelled.
    std::optional<Suggestions> readInBackground(const Query& query, const FirstSource& source, const QString& name);

    QWidget* window_;
    std::function<Query()> query_;
    const QAbstractButton* clipboard_;
    std::function<QStringList()> headings_;
    const QLabel* lblSuggestColumnsTitle_;
    const QLabel* lblJoinRepeated_;
    const QLabel* lblNoCheckedSource_;
    const QLabel* lblSourceNotRead_;  // "%1" the source, "%2" why
    const QLabel* lblSelectsNothing_; // "%1" the source
    const QLabel* lblReadingRows_;    // "%1" the source
    const QLabel* lblCancelReading_;
    const QLabel* lblNothingToSuggest_; // "%1" the source
};

} // namespace quintarel
