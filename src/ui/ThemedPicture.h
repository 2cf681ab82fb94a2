#pragma once

#include <QLabel>
#include <QString>

namespace quintarel::ui {

// A label showing one of the program's pictures: "NAME.png" on a light palette, "NAME-dark.png"
// on a dark one (the @2x files on a high-density screen), chosen again when the palette changes.
class ThemedPicture : public QLabel {
    Q_OBJECT
public:
    explicit ThemedPicture(QWidget* parent = nullptr);

    // Shows the picture ":/pictures/NAME" at its own size in logical pixels.
    void showPicture(const QString& name);

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();

    QString name_;
    bool dark_ = false;
};

} // namespace quintarel::ui
