#pragma once

#include "authoring/Completion.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

class QListView;
class QWidget;

namespace quintarel {

class CompletionModel;

// Name completion in one XPath editor (a multi-line memo or a one-line edit): "/" offers element
// names, "@" attribute names, typing narrows them, Up and Down move the selection and Enter puts
// the selected name in place of the partial word.
class CompletionController : public QObject {
    Q_OBJECT
public:
    // `names(attributes)` gives the names to offer at the moment of use (none: no names).
    using NameSource = std::function<std::shared_ptr<const CompletionSource>(bool attributes)>;

    CompletionController(QWidget* editor, QListView* list, NameSource names);

    bool isOpen() const;
    void close();

    // The names changed (they arrive in the background): an open list shows the new ones, and a
    // list asked for while there were no names opens now, while the editor has the focus.
    void namesChanged();

    void showCompletion(bool attributes);
    void filterCompletion();
    void acceptCompletion();

signals:
    // Enter with the list closed (the column dialog takes it as OK).
    void enterWhileClosed();
    // Escape reached the editor.
    void escapePressed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool keyDown(int key, bool textEmpty);
    bool character(const QString& text, int key);
    void moveSelection(int step);
    void select(int row);
    QString textBeforeCaret() const;

    QWidget* editor_;
    QListView* list_;
    int listHeight_; // as designed; the list is only made lower where the window has no room for it
    NameSource names_;
    CompletionModel* model_;
    // Which names were asked for while there were none (true: attributes), until the editor
    // loses the focus or Enter or Escape is pressed.
    std::optional<bool> wanted_;
};

} // namespace quintarel
