/*
 * Fills a tree with the function groups once, then shows and hides it from the button. Double
 * click and Enter both lead to insertSelected(), which edits the expression, hides the tree and
 * gives the focus back to the editor.
 */
#include "authoring/FunctionPicker.h"

#include "authoring/FunctionList.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace quintarel {
namespace {

constexpr int kBelowButton = 4;

} // namespace

FunctionPicker::FunctionPicker(QTreeWidget* tree, QPushButton* button, QPlainTextEdit* editor)
    : QObject(tree), tree_(tree), button_(button), editor_(editor) {
    tree_->clear();
    for (const FunctionGroup& group : FunctionGroups()) {
        auto* groupItem = new QTreeWidgetItem(tree_, {QString::fromStdString(group.caption)});
        for (std::size_t i = 0; i < group.functions.size(); ++i) {
            auto* item = new QTreeWidgetItem(groupItem, {QString::fromStdString(group.functions[i])});
            if (i < group.descriptions.size())
                item->setToolTip(0, QString::fromStdString(group.descriptions[i]));
        }
    }
    tree_->expandAll();
    tree_->setCurrentItem(tree_->topLevelItem(0));
    tree_->hide();
    // Lets eventFilter() take Enter and Escape before the tree handles them.
    tree_->installEventFilter(this);
    connect(button_, &QPushButton::clicked, this, &FunctionPicker::toggle);
    connect(tree_, &QTreeWidget::itemDoubleClicked, this, &FunctionPicker::insertSelected);
}

void FunctionPicker::toggle() {
    if (tree_->isVisible()) {
        tree_->hide();
        return;
    }
    // move() works in the parent's coordinates, so the button's lower left corner is mapped to the
    // tree's parent first.
    tree_->move(button_->mapTo(tree_->parentWidget(), QPoint(0, button_->height() + kBelowButton)));
    tree_->raise();
    tree_->show();
    // With the focus in the tree, its arrow keys, Enter and Escape work at once.
    tree_->setFocus();
}

void FunctionPicker::insertSelected() {
    QTreeWidgetItem* item = tree_->currentItem();
    // An item with children is a group caption, not a function.
    if (item == nullptr || item->childCount() > 0)
        return;
    const QString call = QString::fromStdString(FunctionCallText(item->text(0).toStdString()));
    QTextCursor cursor = editor_->textCursor();
    // Taken before inserting, as the insertion replaces a selection and moves the cursor. With a
    // start of 5, "count()" adds 7 characters and the caret goes to 5 + 7 - 1 = 11, just before
    // the ")".
    const int start = cursor.selectionStart();
    cursor.insertText(call);
    cursor.setPosition(start + static_cast<int>(call.size()) - 1);
    editor_->setTextCursor(cursor);
    tree_->hide();
    editor_->setFocus();
}

bool FunctionPicker::eventFilter(QObject* watched, QEvent* event) {
    if (watched == tree_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            insertSelected();
            return true;
        }
        if (key == Qt::Key_Escape) {
            tree_->hide();
            return true;
        }
    }
    return false;
}

} // namespace quintarel
