#include "sources/XmlPreview.h"

#include "common/Text.h"
#include "common/ThreadPriority.h"

#include "sources/CodeView.h"
#include "sources/PreviewText.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace quintarel {
namespace {

constexpr int kProgressMilliseconds = 100;

} // namespace

XmlPreview::XmlPreview(QWidget* parent)
    : QWidget(parent), errorBar_(new QLabel(this)), view_(new CodeView(this)), indexer_(this), checker_(this) {
    errorBar_->setObjectName("lblPreviewError");
    errorBar_->setWordWrap(true);
    errorBar_->hide();
    view_->setObjectName("memPreview");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(errorBar_);
    layout->addWidget(view_, 1);
    applyColours();
    progress_.setInterval(kProgressMilliseconds);
    connect(&progress_, &QTimer::timeout, view_, &CodeView::linesCounted);
}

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
    Expected<std::shared_ptr<PreviewText>> text = PreviewText::Open(path.toStdString(), decoding);
    if (!text)
        return false;
    view_->showText(*text);
    errorBar_->hide();
    index(std::move(text).value());
    check(path, decoding);
    return true;
}

void XmlPreview::index(std::shared_ptr<PreviewText> text) {
    indexed_ = false;
    auto ended = [this] {
        progress_.stop();
        view_->linesCounted();
        indexed_ = true;
        emit indexed();
    };
    indexer_.start(
        [text = std::move(text)](const std::atomic<bool>& cancelled) {
            LowerThisThreadsPriority();
            return BuildLineIndex(text->path(), text->index(), cancelled);
        },
        [ended](const Status&) { ended(); }, [ended](const Error&) { ended(); });
    progress_.start();
}

void XmlPreview::check(const QString& path, xml::Decoding decoding) {
    checker_.start(
        [file = path.toStdString(), decoding](const std::atomic<bool>& cancelled) {
            LowerThisThreadsPriority();
            xml::ReadControl control;
            control.cancel = &cancelled;
            return xml::Document::CheckFile(file, decoding, control);
        },
        [this](xml::ParseStatus scanned) { showVerdict(scanned ? std::string() : scanned.error().describe()); },
        [this](const Error& error) { showVerdict("Cannot be checked: " + error.message); });
}

void XmlPreview::showVerdict(std::string reason) {
    errorBar_->setVisible(!reason.empty());
    if (!reason.empty())
        reason[0] = FoldAscii(reason[0]);
    errorBar_->setText(QString::fromStdString(reason));
    emit checked();
}

} // namespace quintarel
