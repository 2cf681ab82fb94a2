/*
 * An event filter owned by the dialog records the frame's corner at each hide and moves the dialog
 * back there at the next show.
 */
#include "ui/DialogPlace.h"

#include <QDialog>
#include <QEvent>

#include <optional>

namespace quintarel::ui {
namespace {

class PlaceKeeper : public QObject {
public:
    explicit PlaceKeeper(QDialog* dialog) : QObject(dialog), dialog_(dialog) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Spontaneous events come from the window system, as when the user minimises the window,
        // and neither record nor restore a place.
        if (watched != dialog_ || event->spontaneous())
            return false;
        if (event->type() == QEvent::Hide)
            place_ = dialog_->frameGeometry().topLeft();
        else if (event->type() == QEvent::Show && place_)
            dialog_->move(*place_); // a window's position is its frame's
        return false;
    }

private:
    QDialog* dialog_;
    // Empty until the first hide, so the first showing is not moved.
    std::optional<QPoint> place_;
};

} // namespace

void KeepPlaceBetweenShowings(QDialog* dialog) {
    dialog->installEventFilter(new PlaceKeeper(dialog));
}

} // namespace quintarel::ui
