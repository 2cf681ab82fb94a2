#pragma once

class QDialog;

namespace quintarel::ui {

// Makes a dialog that is hidden between uses open again exactly where it was when it closed, frame
// included: left to itself it would take its inner position for its outer one and open lower by
// the height of its title bar each time.
void KeepPlaceBetweenShowings(QDialog* dialog);

} // namespace quintarel::ui
