#pragma once

#include "query/Query.h"

#include <QObject>

#include <functional>
#include <vector>

class QAction;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace quintarel {

class NameList;
class ColumnDialog;

struct ColumnListControls {
    QTreeWidget* list;
    QAction* addColumn;
    QAction* editColumn;
    QAction* deleteColumn;
    QAction* moveUp;
    QAction* moveDown;
    QPushButton* deleteButton; // its caption titles the delete question
    QLabel* deleteQuestion;    // its caption is the delete question
    QLabel* addHint;           // shown while the list is empty
};

// The column list of the "Result" page: add and edit through the column dialog, delete after a
// question, move up and down carrying the selection marks, and which of its actions are enabled.
class ColumnListPage : public QObject {
    Q_OBJECT
public:
    // `names` gives the main window's element and attribute names for the dialog's completion.
    ColumnListPage(QWidget* window, const ColumnListControls& controls,
                   std::function<std::pair<const NameList*, const NameList*>()> names);

    void setColumnDialog(ColumnDialog* dialog) { dialog_ = dialog; }

    // Appends a column; refuses (and returns none for) an empty name.
    QTreeWidgetItem* appendColumn(const QString& name, const QString& xpath);

    // Appends the columns, each name made unique among the listed ones ("Price", then "Price 2").
    void appendUnique(const std::vector<QueryColumn>& columns);

    // The columns in list order.
    std::vector<QueryColumn> columns() const;
    // Lists these columns, stored ones as they are, in place of the present ones.
    void setColumns(const std::vector<QueryColumn>& columns);

    // Enables the page's actions for the list and its selection.
    void updateControlStates();

    // The main window's names changed: a column dialog that is open takes them at once.
    void namesChanged();

signals:
    // The list or its selection changed: the enabling rules are due.
    void changed();

private:
    void addColumn();
    void editColumn();
    void deleteColumns();
    void moveFirstSelected(int step);
    void editOrAddColumn();
    QTreeWidgetItem* firstSelected() const;
    int editInDialog(QString& name, QString& xpath);
    void giveNamesToDialog();

    QWidget* window_;
    ColumnListControls controls_;
    std::function<std::pair<const NameList*, const NameList*>()> names_;
    ColumnDialog* dialog_ = nullptr;
};

} // namespace quintarel
