#include "about/AboutDialog.h"

#include "ui/EnterPressesButton.h"
#include "ui/ExternalLinks.h"
#include "ui_AboutDialog.h"

#include <QKeyEvent>
#include <QUrl>

namespace quintarel {

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::AboutDialog>()) {
    ui->setupUi(this);
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    QFont title = ui->Label1->font();
    title.setPixelSize(21);
    ui->Label1->setFont(title);
    ui->Label2->setFont(title);
    for (QLabel* link : {static_cast<QLabel*>(ui->lblMail), static_cast<QLabel*>(ui->lblSite)}) {
        QFont font("Verdana");
        font.setPixelSize(11);
        link->setFont(font);
    }
    connect(ui->Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->lblMail, &ui::LinkLabel::clicked, this,
            [this] { ui::ExternalLinks::openUrl(QUrl("mailto:" + ui->lblMail->text())); });
    connect(ui->lblSite, &ui::LinkLabel::clicked, this,
            [this] { ui::ExternalLinks::openUrl(QUrl("http://" + ui->lblSite->text())); });
    ui::LetEnterPressFocusedButtons(this);
}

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
