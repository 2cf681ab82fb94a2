#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QAction;
class QLabel;
class QWidget;

namespace quintarel {

class CodeView;

// The preview's actions on the element at its caret (placed by a click, also the right button's,
// by the caret keys, or by Ctrl+G at a line's start, which means the line's first tag): take its kind as the rows,
// take it as a column of the current rows, copy its path. In the view's context menu and on keys.
class PreviewElementActions : public QObject {
    Q_OBJECT
public:
    // `rowExpression` gives the row expression as the editor holds it now.
    PreviewElementActions(QWidget* window, CodeView* view, std::function<QString()> rowExpression);

signals:
    // "Rows like this": the row expression that selects the element's kind.
    void rowsChosen(const QString& expression);
    // "Column from here": a column from the current row to the element or attribute.
    void columnChosen(const QString& name, const QString& xpath);

private:
    void takeRows();
    void takeColumn();
    void copyPath();

    QWidget* window_;
    CodeView* view_;
    std::function<QString()> rowExpression_;
    const QLabel* lblRowsNotNames_;
    const QLabel* lblNoRow_; // "%1" the row expression
};

} // namespace quintarel
