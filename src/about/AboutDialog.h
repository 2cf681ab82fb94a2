#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class TfrmAbout;
}

namespace quintarel {

// The About box: product, version and the maker's contact links. Its texts are fixed.
class TfrmAbout : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAbout(QWidget* parent = nullptr);
    ~TfrmAbout() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::unique_ptr<Ui::TfrmAbout> ui;
};

} // namespace quintarel
