#pragma once

#include "query/XmlDocument.h"
#include "sources/TextDecoder.h"
#include "ui/BackgroundTask.h"

#include <string>

#include <QFile>
#include <QTimer>
#include <QWidget>

#include <memory>

class QLabel;
class QPushButton;

namespace quintarel {

class CodeView;
class XmlHighlighter;

// A read-only view of an XML file by its path: decoded as the loader decodes it, coloured, with
// line numbers. A big file shows its beginning at once with a way to load the rest piece by piece,
// and the parser's verdict is worked out in the background, so the window never waits on a file.
class XmlPreview : public QWidget {
    Q_OBJECT
public:
    explicit XmlPreview(QWidget* parent = nullptr);
    ~XmlPreview() override;

    // Shows the file. Returns false, leaving the view as it was, when there is no file at the path.
    bool showFile(const QString& path, xml::Decoding decoding);
    // Loads what is not shown yet, a piece at a time, keeping the window responsive.
    void showAll();

    QString text() const;
    bool complete() const { return !loading_; }

    // Bytes shown at once before the rest is asked for.
    static constexpr qint64 kFirstPiece = 1 << 20;

signals:
    // The background check of the shown file has finished (its verdict is in the error bar).
    void checked();

protected:
    void changeEvent(QEvent* event) override;

private:
    // Gives the highlighter and the bars the colours of the current palette.
    void applyColours();
    struct Loading;
    void appendPiece(qint64 bytes);
    void showProgress();
    void check(const QString& path, xml::Decoding decoding);
    // Shows the not-well-formed bar with `reason`, or hides it when there is none.
    void showVerdict(std::string reason);

    QLabel* errorBar_;
    QWidget* noteBar_;
    QLabel* note_;
    QPushButton* showAllButton_;
    CodeView* view_;
    XmlHighlighter* highlighter_;
    std::unique_ptr<Loading> loading_;
    QTimer pieces_;
    ui::BackgroundTask checker_;
};

} // namespace quintarel
