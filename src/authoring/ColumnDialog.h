#pragma once

#include "authoring/Completion.h"

#include <QDialog>

#include <memory>
#include <string>
#include <vector>

namespace Ui {
class ColumnDialog;
}

namespace quintarel {

class CompletionController;

// The dialog in which one result column is written: its name and its local XPath, with name
// completion in the XPath edit.
class ColumnDialog : public QDialog {
    Q_OBJECT
public:
    explicit ColumnDialog(QWidget* parent = nullptr);
    ~ColumnDialog() override;

    // Copies of the names the completion offers; a list not given keeps the copy it has. While the
    // dialog is open its completion takes the new names at once.
    void setNameLists(const std::vector<std::string>* elements, const std::vector<std::string>* attributes);
    // Opens modally with exactly these values and hands back what the edits hold when it closes,
    // whatever the result. Returns QDialog::Accepted for OK.
    int editValues(QString& name, QString& xpath);

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    std::unique_ptr<Ui::ColumnDialog> ui_;
    std::shared_ptr<const CompletionSource> elementNames_;
    std::shared_ptr<const CompletionSource> attributeNames_;
    CompletionController* completion_;
};

} // namespace quintarel
