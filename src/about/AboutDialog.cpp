#include "about/AboutDialog.h"

#include "ui/EnterPressesButton.h"
#include "ui/ExternalLinks.h"
#include "ui_AboutDialog.h"

#include <QKeyEvent>
#include <QUrl>

namespace quintarel {

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Ui::AboutDialog>()) {
    ui_->setupUi(this);
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    QFont title = ui_->Label1->font();
    title.setPixelSize(21);
    ui_->Label1->setFont(title);
    ui_->Label2->setFont(title);
    for (QLabel* link : {static_cast<QLabel*>(ui_->lblMail), static_cast<QLabel*>(ui_->lblSite)}) {
        QFont font("Verdana");
        font.setPixelSize(11);
        link->setFont(font);
    }
    connect(ui_->Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui_->lblMail, &ui::LinkLabel::clicked, this,
            [this] { ui::ExternalLinks::openUrl(QUrl("mailto:" + ui_->lblMail->text())); });
    connect(ui_->lblSite, &ui::LinkLabel::clicked, this,
            [this] { ui::ExternalLinks::openUrl(QUrl("http://" + ui_->lblSite->text())); });
    ui::LetEnterPressFocusedButtons(this);
}

// Defined here because the header only forward-declares Ui::AboutDialog, and unique_ptr needs the
// complete type to delete it.
AboutDialog::~AboutDialog() = default;

void AboutDialog::keyPressEvent(QKeyEvent* event) {
    // "Закрыть" is neither the default nor the cancel button: no key closes the box.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace quintarel
