/*
 * Shows the XML of a file and runs three background tasks: one makes a decompressed copy, one
 * counts lines and one has the parser check the file. showFile() opens a plain file at once and
 * starts counting; for a compressed file it empties the view, and the decompressor's result does
 * the opening later. The check starts in both cases. The view and the line counter share one
 * PreviewText, so the view can show lines while the index grows.
 */
#include "sources/XmlPreview.h"

#include "common/Text.h"
#include "common/ThreadPriority.h"

#include "sources/CodeView.h"
#include "sources/DecompressedCopy.h"
#include "sources/PreviewText.h"
#include "ui/MessageLabel.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace quintarel {
namespace {

constexpr int kProgressMilliseconds = 100;

} // namespace

XmlPreview::XmlPreview(QWidget* parent)
    : QWidget(parent), errorBar_(new QLabel(this)), note_(new QLabel(this)), view_(new CodeView(this)),
      lblCannotBeChecked_(ui::AddMessageLabel(this, "lblCannotBeChecked", tr("Cannot be checked: %1"))),
      lblCannotBeShown_(ui::AddMessageLabel(this, "lblCannotBeShown", tr("Cannot be shown: %1"))),
      lblShowsTheStart_(ui::AddMessageLabel(this, "lblShowsTheStart",
                                            tr("Shows the first %1 MB of the XML this compressed file holds."))),
      lblDecompressing_(ui::AddMessageLabel(this, "lblDecompressing", tr("Decompressing ..."))), decompressor_(this),
      indexer_(this), checker_(this) {
    errorBar_->setObjectName("lblPreviewError");
    errorBar_->setWordWrap(true);
    errorBar_->hide();
    note_->setObjectName("lblPreviewNote");
    note_->setWordWrap(true);
    note_->setContentsMargins(3, 3, 3, 3);
    note_->hide();
    view_->setObjectName("memPreview");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(errorBar_);
    layout->addWidget(note_);
    layout->addWidget(view_, 1);
    applyColours();
    progress_.setInterval(kProgressMilliseconds);
    // Each tick lets the view take in the lines counted since the last one.
    connect(&progress_, &QTimer::timeout, view_, &CodeView::linesCounted);
}

// The tasks are declared last and so destroyed first, before copy_ and the timer that their
// callbacks use.
XmlPreview::~XmlPreview() = default;

void XmlPreview::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange)
        applyColours();
    QWidget::changeEvent(event);
}

void XmlPreview::applyColours() {
    const auto& colours = ui::ThemeColours::For(palette());
    view_->useColours(colours);
    errorBar_->setStyleSheet(QString("QLabel { background: %1; color: %2; padding: 3px; }")
                                 .arg(colours.errorBackground.name(), colours.errorText.name()));
}

bool XmlPreview::showFile(const QString& path, xml::Decoding decoding) {
    const std::filesystem::path file = path.toStdString();
    if (IsCompressedFile(file)) {
        showDecompressed(file, decoding);
    } else {
        // Opened before anything is changed, so a failure leaves the earlier file on show.
        Expected<std::shared_ptr<PreviewText>> text = PreviewText::Open(file, decoding);
        if (!text)
            return false;
        // A copy may still be in the making for an earlier file, and its result must not replace
        // this text.
        decompressor_.cancel();
        // Cleared before showText(), because index() hands whatever copy_ holds to the counting
        // task.
        copy_.reset();
        note_->hide();
        showText(std::move(text).value());
    }
    // The bar still holds the verdict on the earlier file.
    errorBar_->hide();
    // The check gets the path as given, not the decompressed copy, which may be cut short.
    check(path, decoding);
    return true;
}

void XmlPreview::showText(std::shared_ptr<PreviewText> text) {
    view_->showText(text);
    index(std::move(text));
}

void XmlPreview::showDecompressed(const std::filesystem::path& file, xml::Decoding decoding) {
    // Counting for the earlier file and its timer stop here, since no new count starts until the
    // copy is ready.
    indexer_.cancel();
    progress_.stop();
    indexed_ = false;
    view_->showText(nullptr);
    copy_.reset();
    note_->setText(lblDecompressing_->text());
    note_->show();
    // The first function does the work in the background and holds its own copy of the path, as
    // the reference would not outlive this call. The second takes the result and touches the
    // widgets.
    decompressor_.start(
        [file](std::stop_token stop) -> Expected<std::shared_ptr<const DecompressedCopy>> {
            LowerThisThreadsPriority();
            Expected<DecompressedCopy> copy = CopyDecompressed(file, kDecompressedBytes, stop);
            if (!copy)
                return std::move(copy).error();
            return std::make_shared<const DecompressedCopy>(std::move(copy).value());
        },
        [this, decoding](Expected<std::shared_ptr<const DecompressedCopy>> copy) {
            using Opened = Expected<std::shared_ptr<PreviewText>>;
            // A failed decompression becomes a failed opening, so one branch reports both.
            Opened text = copy ? PreviewText::Open((*copy)->file.path(), decoding) : Opened(copy.error());
            if (!text) {
                // The note is still visible from the start of the decompression and now gives the
                // reason.
                note_->setText(lblCannotBeShown_->text().arg(QString::fromStdString(text.error().message)));
                return;
            }
            // Set before showText(), so that the counting task shares ownership of the copy it
            // reads.
            copy_ = *copy;
            note_->setVisible(copy_->cut);
            // 16 << 20 bytes shifted back by 20 gives the 16 shown as megabytes.
            note_->setText(lblShowsTheStart_->text().arg(kDecompressedBytes >> 20));
            showText(std::move(text).value());
        });
}

void XmlPreview::index(std::shared_ptr<PreviewText> text) {
    indexed_ = false;
    // Serves success and failure alike, so indexed() follows a failed count too. The view is told
    // once more because lines may have been counted after the last tick, and indexed_ is set
    // before the signal so that its receivers see isIndexed() as true.
    auto ended = [this] {
        progress_.stop();
        view_->linesCounted();
        indexed_ = true;
        emit indexed();
    };
    indexer_.start(
        // A decompressed copy stays while its lines are counted, whatever the view shows meanwhile.
        [text = std::move(text), copy = copy_](std::stop_token stop) {
            LowerThisThreadsPriority();
            return BuildLineIndex(text->path(), text->index(), stop);
        },
        [ended](const Status&) { ended(); }, [ended](const Error&) { ended(); });
    progress_.start();
}

void XmlPreview::check(const QString& path, xml::Decoding decoding) {
    checker_.start(
        [file = path.toStdString(), decoding](std::stop_token stop) {
            LowerThisThreadsPriority();
            xml::ReadControl control;
            // The task's stop token goes to the parser, which gives it the means to end a long
            // check early.
            control.stop = std::move(stop);
            return xml::Document::CheckFile(file, decoding, control);
        },
        [this](xml::ParseStatus scanned) { showVerdict(scanned ? std::string() : scanned.error().describe()); },
        [this](const Error& error) {
            showVerdict(lblCannotBeChecked_->text().arg(QString::fromStdString(error.message)).toStdString());
        });
}

// An empty reason stands for a well-formed file. The signal comes last, when the bar already shows
// the verdict.
void XmlPreview::showVerdict(std::string reason) {
    errorBar_->setVisible(!reason.empty());
    if (!reason.empty())
        reason[0] = FoldAscii(reason[0]);
    errorBar_->setText(QString::fromStdString(reason));
    emit checked();
}

} // namespace quintarel
