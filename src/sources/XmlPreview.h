#pragma once

#include "ui/BackgroundTask.h"
#include "xml/XmlDocument.h"

#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

class QLabel;

namespace quintarel {

class CodeView;
struct DecompressedCopy;
class PreviewText;

// A read-only view of an XML file by its path: decoded as the loader decodes it, coloured, with
// line numbers. The file shows at once whatever its size: its lines are counted in the background
// while the view reads the ones in sight, and the parser's verdict is worked out in the
// background too, so the window never waits on a file. A compressed file shows the XML it holds,
// decompressed in the background (of a huge one its first kDecompressedBytes, with a note).
class XmlPreview : public QWidget {
    Q_OBJECT
public:
    static constexpr std::uint64_t kDecompressedBytes = 16 << 20;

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
    void showText(std::shared_ptr<PreviewText> text);
    // Shows the content of a compressed file once a copy of it is made.
    void showDecompressed(const std::filesystem::path& file, xml::Decoding decoding);
    void index(std::shared_ptr<PreviewText> text);
    void check(const QString& path, xml::Decoding decoding);
    // Shows the not-well-formed bar with `reason`, or hides it when there is none.
    void showVerdict(std::string reason);

    QLabel* errorBar_;
    QLabel* note_; // what of a compressed file shows
    CodeView* view_;
    const QLabel* lblCannotBeChecked_; // "%1" the reason
    const QLabel* lblCannotBeShown_;   // "%1" the reason a compressed file's XML cannot be shown
    const QLabel* lblShowsTheStart_;   // "%1" the megabytes of a compressed file's XML shown
    const QLabel* lblDecompressing_;
    // While the lines are counted, the view takes in the count at this pace.
    QTimer progress_;
    bool indexed_ = false;
    std::shared_ptr<const DecompressedCopy> copy_; // the file shown, for a compressed one
    ui::BackgroundTask decompressor_;
    ui::BackgroundTask indexer_;
    ui::BackgroundTask checker_;
};

} // namespace quintarel
