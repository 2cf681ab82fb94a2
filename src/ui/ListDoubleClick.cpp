#include "ui/ListDoubleClick.h"

#include <QAbstractItemView>
#include <QEvent>

namespace quintarel::ui {
namespace {

class DoubleClickWatcher : public QObject {
public:
    DoubleClickWatcher(QObject* parent, std::function<void()> act) : QObject(parent), act_(std::move(act)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The list does not see the double-click: it would take it for a press where it happened,
        // after `act` may have changed the list under it.
        if (event->type() == QEvent::MouseButtonDblClick) {
            act_();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> act_;
};

} // namespace

void OnDoubleClick(QAbstractItemView* list, std::function<void()> act) {
    list->viewport()->installEventFilter(new DoubleClickWatcher(list, std::move(act)));
}

} // namespace quintarel::ui
