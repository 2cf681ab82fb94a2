#pragma once

#include "query/Query.h"
#include "ui/BackgroundTask.h"

#include <QObject>
#include <QTimer>

#include <functional>

class QAbstractButton;
class QLabel;
class QPlainTextEdit;
class QWidget;

namespace quintarel {

// A line under the row expression's editor: a moment after typing pauses, how many rows the
// expression selects in the first source, or why it cannot tell. Counted in the background; a
// change cancels the count under way, so the editor never waits.
class RowCountLine : public QObject {
    Q_OBJECT
public:
    static constexpr int kPauseMs = 400;

    // `query` gives the window's query now; `clipboard` names the clipboard source.
    RowCountLine(QWidget* window, QPlainTextEdit* editor, std::function<Query()> query,
                 const QAbstractButton* clipboard);

    // The expression or the sources changed: counts again after the pause.
    void restart();

private:
    void count();
    void show(const QString& text, bool problem);

    std::function<Query()> query_;
    const QAbstractButton* clipboard_;
    QLabel* line_;                // the count
    QLabel* problem_;             // or why there is none, in its place
    const QLabel* lblRowsIn_;     // "%1" the count, "%2" the source
    const QLabel* lblOneRowIn_;   // "%1" the source
    const QLabel* lblCountingIn_; // "%1" the source
    QTimer pause_;
    ui::BackgroundTask counter_;
};

} // namespace quintarel
