/*
 * Edits one name and XPath pair modally and supplies the names for completion in the XPath edit.
 * setNameLists replaces the shared name lists and then tells the completion, which fetches them
 * through a callback. editValues fills the edits, blocks in exec and reads them back, while accept
 * and reject both end in done.
 */
#include "authoring/ColumnDialog.h"

#include "authoring/CompletionController.h"
#include "ui/EnterPressesButton.h"
#include "ui/ExpressionFont.h"
#include "ui_ColumnDialog.h"

namespace quintarel {

ColumnDialog::ColumnDialog(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Ui::ColumnDialog>()) {
    ui_->setupUi(this);
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    ui_->edtXPath->setFont(ui::ExpressionFont());
    // The callback reads the members at each call, so a list replaced later is found without
    // rebuilding the controller. It returns null until setNameLists has supplied that list.
    completion_ = new CompletionController(ui_->edtXPath, ui_->lbCodeCompletion, [this](bool attributes) {
        return attributes ? attributeNames_ : elementNames_;
    });
    connect(completion_, &CompletionController::enterWhileClosed, this, &QDialog::accept);
    connect(ui_->edtName, &QLineEdit::returnPressed, this, &QDialog::accept);
    connect(ui_->btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui_->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    ui::LetEnterPressFocusedButtons(this);
}

// Defaulted here because unique_ptr needs the complete Ui::ColumnDialog to delete it, and the
// header only declares that type.
ColumnDialog::~ColumnDialog() = default;

void ColumnDialog::setNameLists(const std::vector<std::string>* elements, const std::vector<std::string>* attributes) {
    if (elements != nullptr)
        elementNames_ = std::make_shared<const CompletionSource>(*elements);
    if (attributes != nullptr)
        attributeNames_ = std::make_shared<const CompletionSource>(*attributes);
    completion_->namesChanged();
}

int ColumnDialog::editValues(QString& name, QString& xpath) {
    ui_->edtName->setText(name);
    ui_->edtXPath->setText(xpath);
    const int result = exec();
    name = ui_->edtName->text();
    xpath = ui_->edtXPath->text();
    return result;
}

void ColumnDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    ui_->edtName->setFocus();
}

void ColumnDialog::done(int result) {
    // A list left open would come back, stale, at the next opening.
    completion_->close();
    QDialog::done(result);
}

} // namespace quintarel
