#pragma once

#include <QPlainTextEdit>

namespace quintarel::ui {

// A plain text editor that pastes only text. Clipboard data without any format (what X hands over
// while nothing owns the clipboard) pastes nothing: the toolkit's own paste faults on it.
class PasteGuardedEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit PasteGuardedEdit(QWidget* parent = nullptr);

protected:
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
};

} // namespace quintarel::ui
