/*
 * An event filter on the window waits for the application's palette to change, then sets the
 * existing style sheets of the window and its descendants once more.
 */
#include "ui/StyleSheetRefresh.h"

#include <QEvent>
#include <QObject>
#include <QWidget>

namespace quintarel::ui {
namespace {

class StyleSheetRefresh : public QObject {
public:
    explicit StyleSheetRefresh(QWidget* window) : QObject(window), window_(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && event->type() == QEvent::ApplicationPaletteChange) {
            QList<QWidget*> styled = window_->findChildren<QWidget*>();
            // findChildren leaves out the window itself, which may have a style sheet too.
            styled.prepend(window_);
            for (QWidget* widget : styled)
                if (!widget->styleSheet().isEmpty())
                    widget->setStyleSheet(widget->styleSheet()); // setting it again polishes it anew
        }
        // The event is not consumed, so the window still handles the change itself.
        return false;
    }

private:
    QWidget* window_;
};

} // namespace

void RefreshStyleSheetsOnPaletteChange(QWidget* window) {
    window->installEventFilter(new StyleSheetRefresh(window));
}

} // namespace quintarel::ui
