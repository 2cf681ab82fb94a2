/*
 * Searches the layout tree of the neighbour's parent, depth first, and inserts the widget into the
 * box layout that directly holds the neighbour.
 */
#include "ui/InsertBeside.h"

#include <QBoxLayout>
#include <QWidget>

namespace quintarel::ui {
namespace {

bool InsertInto(QLayout* layout, QWidget* neighbour, QWidget* widget) {
    auto* box = qobject_cast<QBoxLayout*>(layout);
    if (box != nullptr)
        if (const int index = box->indexOf(neighbour); index >= 0) {
            // A neighbour at index 2 puts the widget at 3.
            box->insertWidget(index + 1, widget);
            return true;
        }
    // A layout of another kind, such as a grid, cannot take the widget itself but may have boxes
    // nested in it.
    for (int i = 0; i < layout->count(); ++i)
        if (QLayout* inner = layout->itemAt(i)->layout(); inner != nullptr && InsertInto(inner, neighbour, widget))
            return true;
    return false;
}

} // namespace

bool InsertBeside(QWidget* neighbour, QWidget* widget) {
    QWidget* parent = neighbour->parentWidget();
    return parent != nullptr && parent->layout() != nullptr && InsertInto(parent->layout(), neighbour, widget);
}

} // namespace quintarel::ui
