#pragma once

#include <QObject>

#include <functional>

class QAction;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace quintarel {

class NameList;
class TfrmColumn;

struct ColumnListControls {
    QTreeWidget* list;
    QAction* addColumn;
    QAction* editColumn;
    QAction* deleteColumn;
    QAction* moveUp;
    QAction* moveDown;
    QPushButton* deleteButton; // its caption titles the delete question
    QLabel* deleteQuestion;    // its caption is the delete question
};

// The column list of the "Result" page: add and edit through the column dialog, delete after a
// question, move up and down carrying the selection marks.
class ColumnListPage : public QObject {
    Q_OBJECT
public:
    // `names` gives the main window's element and attribute names for the dialog's completion.
    ColumnListPage(QWidget* window, const ColumnListControls& controls,
                   std::function<std::pair<const NameList*, const NameList*>()> names);

    void setColumnWindow(TfrmColumn* dialog) { dialog_ = dialog; }

    // Appends a column; refuses (and returns none for) an empty name.
    QTreeWidgetItem* AppendColumn(const QString& name, const QString& xpath);

    // The main window's names changed: a column dialog that is open takes them at once.
    void namesChanged();

signals:
    // Rows were deleted: the enabling rules are due.
    void changed();

private:
    void AAddColumnExecute();
    void AEditColumnExecute();
    void ADeleteColumnExecute();
    void moveFirstSelected(int step);
    void lvColumnsDblClick();
    QTreeWidgetItem* firstSelected() const;
    int editInDialog(QString& name, QString& xpath);
    void giveNamesToDialog();

    QWidget* window_;
    ColumnListControls controls_;
    std::function<std::pair<const NameList*, const NameList*>()> names_;
    TfrmColumn* dialog_ = nullptr;
};

} // namespace quintarel
