#pragma once

#include <QObject>

class QPlainTextEdit;
class QPushButton;
class QTreeWidget;

namespace quintarel {

// The "Functions ..." tree: opens under its button and inserts the chosen function's name with
// empty parentheses at the caret of the expression editor, the caret between them.
class FunctionPicker : public QObject {
    Q_OBJECT
public:
    FunctionPicker(QTreeWidget* tree, QPushButton* button, QPlainTextEdit* editor);

    // Opens the tree under its button, or closes it when it is open.
    void toggle();
    // Inserts the selected function; nothing for a group or no selection (the tree then stays open).
    void insertSelected();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTreeWidget* tree_;
    QPushButton* button_;
    QPlainTextEdit* editor_;
};

} // namespace quintarel
