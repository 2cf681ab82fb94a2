/*
 * Filters the editor's events and turns its keys into opening, narrowing, moving through and
 * accepting a popup list of names. A key press is seen before the editor has inserted the
 * character, so the list opens with all names on the press and is narrowed on the release, when
 * the text holds what was typed. While the list is open, Enter, Up and Down are kept from the
 * editor. A request that finds no names is remembered in `wanted_`, and namesChanged() tries it
 * again.
 */
#include "authoring/CompletionController.h"

#include "authoring/CompletionModel.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>

#include <algorithm>

namespace quintarel {
namespace {

// How far below the caret's top the list opens.
constexpr int kBelowCaret = 24;

bool IsEnter(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

// `editor` must be a QPlainTextEdit or a QLineEdit: whatever is not the first is treated as the
// second. The controller is the editor's child and the model's parent, so both go with the editor.
// The list's height is read here, before showCompletion() can shrink it.
CompletionController::CompletionController(QWidget* editor, QListView* list, NameSource names)
    : QObject(editor), editor_(editor), list_(list), listHeight_(list->height()), names_(std::move(names)),
      model_(new CompletionModel(this)) {
    list_->setModel(model_);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Every entry is one line of text: the view need not measure tens of thousands of them.
    list_->setUniformItemSizes(true);
    list_->hide();
    editor_->installEventFilter(this);
}

bool CompletionController::isOpen() const {
    return list_->isVisible();
}

void CompletionController::close() {
    list_->hide();
    wanted_.reset();
}

void CompletionController::namesChanged() {
    if (!isOpen()) {
        model_->fill(nullptr, {}); // its entries counted in the old names
        if (wanted_ && editor_->hasFocus())
            showCompletion(*wanted_);
        if (!isOpen())
            return;
    }
    // A list opened just above holds all the names, so it still has to be narrowed to the word
    // already typed.
    filterCompletion();
}

QString CompletionController::textBeforeCaret() const {
    // With a selection the text ends at the selection's start, the place acceptCompletion() also
    // takes as the caret.
    if (auto* memo = qobject_cast<QPlainTextEdit*>(editor_)) {
        const QTextCursor cursor = memo->textCursor();
        return memo->toPlainText().left(cursor.selectionStart());
    }
    auto* line = qobject_cast<QLineEdit*>(editor_);
    const int caret = line->hasSelectedText() ? line->selectionStart() : line->cursorPosition();
    return line->text().left(caret);
}

bool CompletionController::eventFilter(QObject* watched, QEvent* event) {
    if (watched != editor_)
        return false;
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Tab must leave before keyDown(), which would open the list in an empty editor just as
        // the focus moves on.
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
            return false;
        const bool textEmpty = qobject_cast<QPlainTextEdit*>(editor_)
                                   ? qobject_cast<QPlainTextEdit*>(editor_)->document()->isEmpty()
                                   : qobject_cast<QLineEdit*>(editor_)->text().isEmpty();
        // One key press stands for the key going down and then the character it types.
        if (keyDown(key->key(), textEmpty))
            return true;
        return character(key->text(), key->key());
    }
    if (event->type() == QEvent::FocusOut)
        wanted_.reset();
    if (event->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Refilling selects the first row again, so releasing Up or Down must not filter: it would
        // undo the move made on the press.
        if (key != Qt::Key_Up && key != Qt::Key_Down && key != Qt::Key_Tab && key != Qt::Key_Backtab && isOpen())
            filterCompletion();
    }
    return false;
}

bool CompletionController::keyDown(int key, bool textEmpty) {
    if (IsEnter(key)) {
        // With the list closed, Enter returns false here and goes on to character(), which emits
        // enterWhileClosed(). With it open, the press is consumed and that signal is not sent.
        wanted_.reset();
        if (!isOpen())
            return false;
        acceptCompletion();
        close();
        return true; // no line break is typed
    }
    if (key == Qt::Key_Escape) {
        close();
        emit escapePressed();
        return false;
    }
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
        if (!isOpen())
            return false;
        moveSelection(key == Qt::Key_Up ? -1 : 1);
        return true;
    }
    // The first key in an empty editor offers element names before its character is known; if it
    // types "@", character() then refills the list with attribute names.
    if (textEmpty)
        showCompletion(false);
    return false;
}

bool CompletionController::character(const QString& text, int key) {
    if (IsEnter(key)) {
        emit enterWhileClosed();
        return false;
    }
    if (text == "/")
        showCompletion(false);
    else if (text == "@")
        showCompletion(true);
    return false;
}

void CompletionController::showCompletion(bool attributes) {
    std::shared_ptr<const CompletionSource> source = names_(attributes);
    if (source == nullptr || source->empty()) {
        // Kept for namesChanged(), which repeats the request with the same choice of elements or
        // attributes.
        wanted_ = attributes;
        return;
    }
    wanted_.reset();
    // The indexes are taken before `source` is moved into the model; after the move the pointer
    // would be null.
    std::vector<std::uint32_t> all = source->filter({});
    model_->fill(std::move(source), std::move(all));
    select(0);

    QWidget* window = list_->parentWidget();
    QRect caret = qobject_cast<QPlainTextEdit*>(editor_) ? qobject_cast<QPlainTextEdit*>(editor_)->cursorRect()
                                                         : editor_->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    QWidget* area =
        qobject_cast<QPlainTextEdit*>(editor_) ? qobject_cast<QPlainTextEdit*>(editor_)->viewport() : editor_;
    const QPoint caretTop = area->mapTo(window, caret.topLeft());
    // Below the caret's line, however tall a larger font makes it.
    QPoint at = caretTop + QPoint(0, std::max(kBelowCaret, caret.height() + 2));
    const int editorRight = editor_->mapTo(window, QPoint(editor_->width(), 0)).x();
    if (at.x() + list_->width() > editorRight)
        at.setX(editorRight - list_->width());
    // The window's bottom would cut the list: it opens above the caret when it fits there, else on
    // the side with more room, as low as that room.
    int height = listHeight_;
    // Say the list is 200 high and the caret's top is at 300 in a window of 400. With a line of up
    // to 22 the list would start at 324, leaving 76 below; the 300 above suffice, so it opens at
    // 100 with its full height. In a window of 250 with the caret at 100, neither the 126 below
    // nor the 100 above suffice, and it opens below, cut to 126.
    const int roomBelow = window->height() - at.y();
    if (height > roomBelow) {
        const int roomAbove = caretTop.y();
        if (roomAbove >= height || roomAbove > roomBelow) {
            height = std::min(height, roomAbove);
            at.setY(caretTop.y() - height);
        } else {
            height = roomBelow;
        }
    }
    // Computed from `listHeight_` on each opening, so a list once made lower gets its full height
    // back when there is room.
    list_->resize(list_->width(), height);
    list_->move(at);
    list_->raise();
    list_->show();
}

void CompletionController::filterCompletion() {
    // The view passed on points into `before`, which therefore has to stay alive during the call.
    const QByteArray before = textBeforeCaret().toUtf8();
    const PartialWord partial = FindPartialWord(std::string_view(before.constData(), before.size()));
    std::shared_ptr<const CompletionSource> source = names_(partial.attributes);
    std::vector<std::uint32_t> matches =
        source != nullptr ? source->filter(partial.word) : std::vector<std::uint32_t>();
    // Without a match the list stays open but empty. The reset leaves no current row, so Enter
    // then closes the list and leaves the text alone.
    model_->fill(std::move(source), std::move(matches));
    if (model_->rowCount() > 0)
        select(0);
}

void CompletionController::acceptCompletion() {
    const QModelIndex current = list_->currentIndex();
    if (!current.isValid())
        return; // nothing to take: the partial word stays as typed
    const QString name = model_->nameAt(current.row());
    const QByteArray before = textBeforeCaret().toUtf8();
    // The word is found in UTF-8 but the editors count UTF-16 units, so its length is taken after
    // converting back: "café" has 5 bytes but moves the caret by 4.
    const int wordLength = static_cast<int>(
        QString::fromStdString(FindPartialWord(std::string_view(before.constData(), before.size())).word).size());
    if (auto* memo = qobject_cast<QPlainTextEdit*>(editor_)) {
        QTextCursor cursor = memo->textCursor();
        const int caret = cursor.selectionStart();
        // Selects just the partial word, so inserting replaces it: with the caret at 6 and a word
        // of 3, positions 3 to 6. Text the user had selected after the caret stays.
        cursor.setPosition(caret - wordLength);
        cursor.setPosition(caret, QTextCursor::KeepAnchor);
        cursor.insertText(name);
        // textCursor() gave a copy; setting it back puts the editor's caret after the inserted
        // name.
        memo->setTextCursor(cursor);
    } else {
        auto* line = qobject_cast<QLineEdit*>(editor_);
        const int caret = line->hasSelectedText() ? line->selectionStart() : line->cursorPosition();
        line->setSelection(caret - wordLength, wordLength);
        line->insert(name);
    }
}

void CompletionController::moveSelection(int step) {
    // No current row counts as -1, so Down goes to the first row and Up does nothing. At either
    // end the selection stays where it is, without wrapping round.
    const int row = list_->currentIndex().isValid() ? list_->currentIndex().row() : -1;
    const int next = row + step;
    if (next >= 0 && next < model_->rowCount())
        select(next);
}

void CompletionController::select(int row) {
    const QModelIndex index = model_->index(row);
    list_->setCurrentIndex(index);
    list_->scrollTo(index);
}

} // namespace quintarel
