#pragma once

#include "query/XmlDocument.h"
#include "ui/BackgroundTask.h"

#include <QTimer>
#include <QWidget>

#include <memory>
#include <string>

class QLabel;

namespace quintarel {

class CodeView;
class PreviewText;

// A read-only view of an XML file by its path: decoded as the loader decodes it, coloured, with
// line numbers. The file shows at once whatever its size: its lines are counted in the background
// while the view reads the ones in sight, and the parser's verdict is worked out in the
// background too, so the window never waits on a file.
class XmlPreview : public QWidget {
    Q_OBJECT
public:
    explicit XmlPreview(QWidget* parent = nullptr);
    ~XmlPreview() override;

    // Shows the file. Returns false, leaving the view as it was, when it cannot be opened.
    bool showFile(const QString& path, xml::Decoding decoding);
    // Whether counting the shown file's lines has ended.
    bool isIndexed() const { return indexed_; }

signals:
    // The background check of the shown file has finished (its verdict is in the error bar).
    void checked();
    // Every line of the shown file has been counted (or counting it failed).
    void indexed();

protected:
    void changeEvent(QEvent* event) override;

private:
    // Gives the view and the bar the colours of the current palette.
    void applyColours();
    void index(std::shared_ptr<PreviewText> text);
    void check(const QString& path, xml::Decoding decoding);
    // Shows the not-well-formed bar with `reason`, or hides it when there is none.
    void showVerdict(std::string reason);

    QLabel* errorBar_;
    CodeView* view_;
    const QLabel* lblCannotBeChecked_; // "%1" the reason
    // While the lines are counted, the view takes in the count at this pace.
    QTimer progress_;
    bool indexed_ = false;
    ui::BackgroundTask indexer_;
    ui::BackgroundTask checker_;
};

} // namespace quintarel
