#include "sources/XmlPreview.h"

#include "common/Text.h"

#include "query/XmlScan.h"
#include "sources/CodeView.h"
#include "sources/XmlHighlighter.h"

#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace quintarel {
namespace {

constexpr qint64 kLaterPiece = 1 << 20;

// CR LF and lone CR become LF, the only line break the text view knows.
void NormaliseLineBreaks(std::string& text) {
    std::size_t to = 0;
    for (std::size_t from = 0; from < text.size(); ++from) {
        if (text[from] == '\r') {
            text[to++] = '\n';
            if (from + 1 < text.size() && text[from + 1] == '\n')
                ++from;
        } else {
            text[to++] = text[from];
        }
    }
    text.resize(to);
}

// Where a piece can end: after its last line break, but never between CR and a LF that may follow.
std::size_t LastLineBreak(const std::string& text) {
    std::size_t cut = text.find_last_of("\r\n");
    if (cut != std::string::npos && text[cut] == '\r' && cut + 1 == text.size())
        cut = cut == 0 ? std::string::npos : text.find_last_of("\r\n", cut - 1);
    return cut;
}

QString Megabytes(qint64 bytes) {
    return QString::number(static_cast<double>(bytes) / (1 << 20), 'f', 1) + " MB";
}

} // namespace

// The file being shown while part of it is still on disk.
struct XmlPreview::Loading {
    QFile file;
    std::unique_ptr<TextDecoder> decoder;
    std::string unfinishedLine; // decoded text after the last line break, held for the next piece
    qint64 size = 0;
};

XmlPreview::XmlPreview(QWidget* parent)
    : QWidget(parent), errorBar_(new QLabel(this)), noteBar_(new QWidget(this)), note_(new QLabel(noteBar_)),
      showAllButton_(new QPushButton(tr("Show all"), noteBar_)), view_(new CodeView(this)),
      highlighter_(new XmlHighlighter(view_->document())), checker_(this) {
    errorBar_->setObjectName("lblPreviewError");
    errorBar_->setWordWrap(true);
    errorBar_->hide();
    note_->setObjectName("lblPreviewNote");
    showAllButton_->setObjectName("btnPreviewShowAll");
    auto* noteLayout = new QHBoxLayout(noteBar_);
    noteLayout->setContentsMargins(4, 2, 4, 2);
    noteLayout->addWidget(note_, 1);
    noteLayout->addWidget(showAllButton_);
    noteBar_->hide();
    view_->setObjectName("memPreview");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(errorBar_);
    layout->addWidget(noteBar_);
    layout->addWidget(view_, 1);
    connect(showAllButton_, &QPushButton::clicked, this, &XmlPreview::showAll);
    applyColours();
    pieces_.setInterval(0);
    connect(&pieces_, &QTimer::timeout, this, [this] { appendPiece(kLaterPiece); });
}

void XmlPreview::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange)
        applyColours();
    QWidget::changeEvent(event);
}

void XmlPreview::applyColours() {
    const auto& colours = ui::ThemeColours::For(palette());
    highlighter_->useColours(colours);
    errorBar_->setStyleSheet(QString("QLabel { background: %1; color: %2; padding: 3px; }")
                                 .arg(colours.errorBackground.name(), colours.errorText.name()));
    noteBar_->setStyleSheet(QString("QWidget { background: %1; } QLabel { color: %2; }")
                                .arg(colours.noteBackground.name(), colours.noteText.name()));
}

XmlPreview::~XmlPreview() = default;

bool XmlPreview::showFile(const QString& path, xml::Decoding decoding) {
    QFileInfo info(path);
    if (!info.isFile())
        return false;
    auto loading = std::make_unique<Loading>();
    loading->file.setFileName(path);
    if (!loading->file.open(QIODevice::ReadOnly))
        return false;
    loading->size = loading->file.size();
    const QByteArray head = loading->file.peek(512);
    DetectedEncoding encoding = decoding == xml::Decoding::Utf8
                                    ? DetectedEncoding{"UTF-8", 0}
                                    : DetectXmlEncoding(std::string_view(head.constData(), head.size()));
    loading->file.skip(static_cast<qint64>(encoding.byteOrderMark));
    loading->decoder = std::make_unique<TextDecoder>(encoding.name);

    pieces_.stop();
    loading_ = std::move(loading);
    view_->clear();
    errorBar_->hide();
    appendPiece(kFirstPiece);
    view_->verticalScrollBar()->setValue(0);
    view_->horizontalScrollBar()->setValue(0);
    check(path, decoding);
    return true;
}

void XmlPreview::showAll() {
    if (loading_)
        pieces_.start();
    showProgress();
}

QString XmlPreview::text() const {
    return view_->toPlainText();
}

void XmlPreview::appendPiece(qint64 bytes) {
    const QByteArray raw = loading_->file.read(bytes);
    const bool last = loading_->file.atEnd() || raw.isEmpty();
    std::string text = std::move(loading_->unfinishedLine);
    text += loading_->decoder->decode(std::string_view(raw.constData(), raw.size()), last);
    loading_->unfinishedLine.clear();
    if (!last) {
        // Break only at line ends, so that every line is coloured whole.
        const std::size_t lineEnd = LastLineBreak(text);
        if (lineEnd != std::string::npos) {
            loading_->unfinishedLine = text.substr(lineEnd + 1);
            text.resize(lineEnd + 1);
        } else {
            loading_->unfinishedLine = std::move(text);
            text.clear();
        }
    }
    NormaliseLineBreaks(text);
    QTextCursor end(view_->document());
    end.movePosition(QTextCursor::End);
    end.insertText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    if (last) {
        loading_.reset();
        pieces_.stop();
    }
    showProgress();
}

void XmlPreview::showProgress() {
    if (!loading_) {
        noteBar_->hide();
        return;
    }
    const qint64 read = loading_->file.pos();
    note_->setText(pieces_.isActive()
                       ? tr("Loading %1 of %2 ...").arg(Megabytes(read), Megabytes(loading_->size))
                       : tr("Showing the first %1 of %2.").arg(Megabytes(read), Megabytes(loading_->size)));
    showAllButton_->setVisible(!pieces_.isActive());
    noteBar_->show();
}

void XmlPreview::check(const QString& path, xml::Decoding decoding) {
    checker_.start(
        [file = path.toStdString(), decoding](const std::atomic<bool>& cancelled) {
            return xml::ScanElements(file, decoding, [&](std::string_view, const auto&) { return !cancelled.load(); });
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
