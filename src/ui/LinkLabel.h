#pragma once

#include <QLabel>

class QAction;

namespace quintarel::ui {

// A label drawn as a link (blue, underlined, hand cursor) that reports clicks; bound to an action
// it takes the action's caption whenever that changes, is enabled with it and triggers it.
class LinkLabel : public QLabel {
    Q_OBJECT
public:
    explicit LinkLabel(QWidget* parent = nullptr);

    void bindAction(QAction* action);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void followPalette();
};

} // namespace quintarel::ui
