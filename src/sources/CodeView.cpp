/*
 * Draws a scrollable, selectable text view straight from a shared text source, fetching lines as
 * they are needed instead of keeping them. The scroll bars hold the view's position in whole lines
 * and columns, and the anchor and caret hold the selection; painting, hit testing and key handling
 * all work from these. A fetched line goes through one layout step that cuts it to the columns in
 * sight and adds colours, and both painting and mouse positions use its result. Columns are UTF-16
 * code units into the whole line. The scroll ranges depend on the line count, font and viewport
 * size, so they are recomputed after a change of text, count or size.
 */
#include "sources/CodeView.h"

#include "ui/Dialogs.h"
#include "ui/ExpressionFont.h"
#include "ui/MessageLabel.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <climits>

namespace quintarel {
namespace {

// Columns laid out beyond the view's right edge, so that a character cut there is still whole.
constexpr int kSpareColumns = 16;

// Scroll bars and QString take int while lines and columns are 64-bit; a larger value becomes
// INT_MAX instead of wrapping to a negative one.
int ClampToInt(std::uint64_t value) {
    return static_cast<int>(std::min<std::uint64_t>(value, INT_MAX));
}

enum class CaretStep { Left, Right, Up, Down, LineStart, LineEnd, PageUp, PageDown, TextStart, TextEnd };

// The keys that move the caret, and with it the selection's end.
struct CaretKey {
    QKeySequence::StandardKey move;
    QKeySequence::StandardKey select;
    CaretStep step;
};
// Each row ties the plain and the selecting binding to one step, so moveCaret() finds the step by
// either and then checks `select` to decide whether the anchor follows.
constexpr CaretKey kCaretKeys[] = {
    {QKeySequence::MoveToPreviousChar, QKeySequence::SelectPreviousChar, CaretStep::Left},
    {QKeySequence::MoveToNextChar, QKeySequence::SelectNextChar, CaretStep::Right},
    {QKeySequence::MoveToPreviousLine, QKeySequence::SelectPreviousLine, CaretStep::Up},
    {QKeySequence::MoveToNextLine, QKeySequence::SelectNextLine, CaretStep::Down},
    {QKeySequence::MoveToStartOfLine, QKeySequence::SelectStartOfLine, CaretStep::LineStart},
    {QKeySequence::MoveToEndOfLine, QKeySequence::SelectEndOfLine, CaretStep::LineEnd},
    {QKeySequence::MoveToPreviousPage, QKeySequence::SelectPreviousPage, CaretStep::PageUp},
    {QKeySequence::MoveToNextPage, QKeySequence::SelectNextPage, CaretStep::PageDown},
    {QKeySequence::MoveToStartOfDocument, QKeySequence::SelectStartOfDocument, CaretStep::TextStart},
    {QKeySequence::MoveToEndOfDocument, QKeySequence::SelectEndOfDocument, CaretStep::TextEnd},
};

// Scrolls `bar` (counting lines or columns) as little as shows `at` among the `shown` in sight.
void BringIntoSight(QScrollBar* bar, std::uint64_t at, std::uint64_t shown) {
    // With first 10 and 5 shown, 10 to 14 are in sight: 8 scrolls to 8, and 15 scrolls to 15 - 5 +
    // 1 = 11, which makes it the last one shown. The subtraction cannot wrap, since that branch
    // has at >= shown.
    const auto first = static_cast<std::uint64_t>(bar->value());
    if (at < first)
        bar->setValue(ClampToInt(at));
    else if (at >= first + shown)
        bar->setValue(ClampToInt(at - shown + 1));
}

} // namespace

CodeView::CodeView(QWidget* parent)
    : QAbstractScrollArea(parent), lblGoToLine_(ui::AddMessageLabel(this, "lblGoToLine", tr("Go to line"))),
      lblLineNumber_(ui::AddMessageLabel(this, "lblLineNumber", tr("Line number (1 to %1):"))) {
    // The font comes before updateScrollBars(), whose ranges are worked out from the font's
    // metrics.
    setFont(ui::FixedPitchFont());
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setCursor(Qt::IBeamCursor);
    updateScrollBars();
}

void CodeView::showText(std::shared_ptr<const PreviewText> text) {
    text_ = std::move(text);
    // The count must be set before updateScrollBars(), which reads it both for the vertical range
    // and, through the margin's width, for the columns in view.
    lineCount_ = text_ ? text_->index().lineCount() : 0;
    anchor_ = caret_ = {};
    updateScrollBars();
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    viewport()->update();
}

void CodeView::linesCounted() {
    if (!text_)
        return;
    // Caret and selection are left alone here, so a reader can go on working while the count
    // grows.
    const std::uint64_t before = lineCount_;
    lineCount_ = text_->index().lineCount();
    updateScrollBars();
    // Lines that were in sight may have been cut short where the count had got to.
    if (lineCount_ != before || text_->index().complete())
        viewport()->update();
}

void CodeView::useColours(const ui::ThemeColours& colours) {
    auto format = [](const QColor& colour, bool italic = false) {
        QTextCharFormat f;
        f.setForeground(colour);
        f.setFontItalic(italic);
        return f;
    };
    // formats_ is indexed by token kind without a bounds check in shown(), so a new kind needs an
    // entry here and room in the array.
    formats_[static_cast<int>(XmlTokenKind::Markup)] = format(colours.markup);
    formats_[static_cast<int>(XmlTokenKind::AttributeName)] = format(colours.attributeName);
    formats_[static_cast<int>(XmlTokenKind::AttributeValue)] = format(colours.attributeValue);
    formats_[static_cast<int>(XmlTokenKind::Comment)] = format(colours.comment, true);
    formats_[static_cast<int>(XmlTokenKind::CData)] = format(colours.cdata);
    formats_[static_cast<int>(XmlTokenKind::ProcessingInstruction)] = format(colours.processingInstruction);
    viewport()->update();
}

// The vertical bar counts in lines, so its value is the first line itself and no second copy has
// to be kept in step.
std::uint64_t CodeView::firstVisibleLine() const {
    return static_cast<std::uint64_t>(verticalScrollBar()->value());
}

void CodeView::goToLine(std::uint64_t line) {
    if (lineCount_ == 0)
        return;
    line = std::min(line, lineCount_ - 1);
    verticalScrollBar()->setValue(ClampToInt(line));
    horizontalScrollBar()->setValue(0);
    anchor_ = caret_ = {line, 0};
    viewport()->update();
}

QString CodeView::lineText(std::uint64_t line) const {
    const std::vector<PreviewLine> lines = text_ ? text_->lines(line, 1) : std::vector<PreviewLine>();
    return lines.empty() ? QString() : QString::fromStdString(lines.front().text);
}

QString CodeView::selectedText() const {
    if (!text_ || anchor_ == caret_)
        return {};
    const Position from = std::min(anchor_, caret_);
    const Position to = std::max(anchor_, caret_);
    QStringList parts;
    std::uint64_t number = from.line;
    for (const PreviewLine& line : text_->lines(from.line, to.line - from.line + 1)) {
        QString text = QString::fromStdString(line.text);
        // The end is cut before the start, because removing the start first would shift the end
        // column. Selecting columns 2 to 4 of "abcdef" on one line gives "abcd", then "cd".
        if (number == to.line)
            text.truncate(ClampToInt(to.column));
        if (number == from.line)
            text.remove(0, ClampToInt(from.column));
        parts << text;
        ++number;
    }
    return parts.join('\n');
}

QList<QTextLayout::FormatRange> CodeView::lineFormats(std::uint64_t line) const {
    const std::vector<PreviewLine> lines = linesInSight(line, 1);
    if (lines.empty())
        return {};
    // Laid out without the selection, so the formats returned are those of the XML tokens alone.
    return shown(lines.front(), line, false).layout->formats();
}

std::vector<PreviewLine> CodeView::linesInSight(std::uint64_t first, std::uint64_t count) const {
    if (!text_)
        return {};
    return text_->lines(first, count, static_cast<std::uint64_t>(horizontalScrollBar()->value()),
                        static_cast<std::uint64_t>(columnsInView() + kSpareColumns));
}

// Three column counts meet here: into the whole line, into line.text (which begins at
// line.firstColumn), and into the layout (which begins `from` units into line.text). Mixing them
// up shifts colours and selection once the view is scrolled sideways.
CodeView::ShownLine CodeView::shown(const PreviewLine& line, std::uint64_t number, bool withSelection) const {
    const QString text = QString::fromStdString(line.text);
    // Only what is in sight is laid out: a long line would take long.
    const auto leftColumn = static_cast<std::uint64_t>(horizontalScrollBar()->value());
    // With the view at column 100 and text fetched from column 90, `from` is 10 and the layout
    // begins at column 100. Text that begins further right is kept whole, and result.firstColumn
    // tells the painter where it starts.
    const int from = ClampToInt(leftColumn > line.firstColumn ? leftColumn - line.firstColumn : 0);
    const int length = columnsInView() + kSpareColumns;
    ShownLine result{line.firstColumn + static_cast<std::uint64_t>(from),
                     std::make_unique<QTextLayout>(text.mid(from, length), font())};

    QList<QTextLayout::FormatRange> formats;
    // Takes columns of line.text and cuts them to the layout. With `from` 10, a token at 5 to 15
    // becomes 0 to 5, while one at 0 to 8 ends at -2 and is dropped.
    auto add = [&](std::int64_t start, std::int64_t end, const QTextCharFormat& format) {
        start = std::max<std::int64_t>(start - from, 0);
        end = std::min<std::int64_t>(end - from, length);
        if (end > start)
            formats.append({static_cast<int>(start), static_cast<int>(end - start), format});
    };
    // Lexing starts from the state stored with the line and covers all of the fetched text, not
    // just the part laid out, so a token that began left of the view still colours its visible
    // end.
    XmlLexState state = line.state;
    const std::u16string_view units(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size()));
    for (const XmlToken& token : LexXmlLine(units, state))
        add(static_cast<std::int64_t>(token.start), static_cast<std::int64_t>(token.start + token.length),
            formats_[static_cast<int>(token.kind)]);
    const Position selectedFrom = std::min(anchor_, caret_);
    const Position selectedTo = std::max(anchor_, caret_);
    if (withSelection && selectedFrom != selectedTo && number >= selectedFrom.line && number <= selectedTo.line) {
        QTextCharFormat selected;
        selected.setBackground(palette().color(QPalette::Highlight));
        selected.setForeground(palette().color(QPalette::HighlightedText));
        // Turns a whole-line column into one of line.text, stopping at 0 when it lies before the
        // fetched text: with firstColumn 90, column 105 gives 15 and column 5 gives 0.
        const auto column = [&](std::uint64_t c) {
            return static_cast<std::int64_t>(std::min<std::uint64_t>(c - std::min(c, line.firstColumn), INT_MAX));
        };
        add(number == selectedFrom.line ? column(selectedFrom.column) : 0,
            number == selectedTo.line ? column(selectedTo.column) : INT_MAX, selected);
    }
    result.layout->setFormats(formats);
    result.layout->beginLayout();
    result.layout->createLine();
    result.layout->endLayout();
    return result;
}

void CodeView::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    const int margin = marginWidth();
    const QRect area = event->rect();
    painter.fillRect(QRect(0, area.top(), margin, area.height()), palette().color(QPalette::AlternateBase));
    const std::uint64_t first = firstVisibleLine();
    const int height = lineHeight();
    const auto leftColumn = static_cast<std::uint64_t>(horizontalScrollBar()->value());
    const QRect textArea(margin, 0, viewport()->width() - margin, viewport()->height());
    std::uint64_t number = first;
    int top = 0;
    // The line cut by the bottom edge is painted too.
    for (const PreviewLine& line : linesInSight(first, static_cast<std::uint64_t>(linesInView()) + 1)) {
        // The clip set for the previous line's text would hide this line's number in the margin.
        painter.setClipping(false);
        painter.setPen(palette().color(QPalette::PlaceholderText));
        painter.drawText(0, top, margin - 4, height, Qt::AlignRight, QString::number(number + 1));
        const ShownLine part = shown(line, number, true);
        painter.setClipRect(textArea);
        painter.setPen(palette().color(QPalette::Text));
        // positionAt() undoes this same sum, the 4 pixel gap included; change both together or
        // clicks land beside the character they hit.
        const double x =
            margin + 4 + (static_cast<double>(part.firstColumn) - static_cast<double>(leftColumn)) * columnWidth();
        part.layout->draw(&painter, QPointF(x, top));
        // The first column test keeps the unsigned subtraction from wrapping, and the <= lets the
        // caret show after the last character.
        if (number == caret_.line && hasFocus() && caret_.column >= part.firstColumn &&
            caret_.column - part.firstColumn <= static_cast<std::uint64_t>(part.layout->text().size())) {
            const qreal at = part.layout->lineAt(0).cursorToX(static_cast<int>(caret_.column - part.firstColumn));
            painter.fillRect(QRectF(x + at, top, 1, height), palette().color(QPalette::Text));
        }
        ++number;
        top += height;
    }
}

void CodeView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

// Qt calls this when a scroll bar's value changes. The margin must stay in place while the text
// moves sideways, so the whole viewport is redrawn rather than shifted.
void CodeView::scrollContentsBy(int, int) {
    viewport()->update();
}

void CodeView::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy)) {
        // With nothing selected the clipboard keeps what it had.
        if (const QString text = selectedText(); !text.isEmpty())
            QGuiApplication::clipboard()->setText(text);
    } else if (event->key() == Qt::Key_G && event->modifiers() == Qt::ControlModifier) {
        askForLine();
    } else if (!moveCaret(*event)) {
        QAbstractScrollArea::keyPressEvent(event);
    }
}

bool CodeView::moveCaret(const QKeyEvent& event) {
    const auto key = std::find_if(std::begin(kCaretKeys), std::end(kCaretKeys),
                                  [&](const CaretKey& k) { return event.matches(k.move) || event.matches(k.select); });
    if (key == std::end(kCaretKeys))
        return false;
    // The key still counts as handled when there are no lines, so it does not go on to the base
    // class.
    if (lineCount_ == 0)
        return true;
    const std::uint64_t last = lineCount_ - 1;
    const auto page = static_cast<std::uint64_t>(linesInView());
    const Position from = caret_;
    // Up and down keep the column where the line is long enough.
    const auto onLine = [this, &from](std::uint64_t line) {
        // The shortened column is not remembered: going down from column 40 through a line of 10
        // units to a longer one leaves the caret at column 10.
        return Position{line, std::min(from.column, lineLength(line))};
    };
    switch (key->step) {
    case CaretStep::Left:
        // At a line's start the caret goes to the end of the line before; at the very start of the
        // text it stays put.
        if (from.column > 0)
            caret_.column -= characterWidth(from.line, from.column, false);
        else if (from.line > 0)
            caret_ = {from.line - 1, lineLength(from.line - 1)};
        break;
    case CaretStep::Right:
        if (from.column < lineLength(from.line))
            caret_.column += characterWidth(from.line, from.column, true);
        else if (from.line < last)
            caret_ = {from.line + 1, 0};
        break;
    case CaretStep::Up:
        caret_ = onLine(from.line - std::min<std::uint64_t>(from.line, 1));
        break;
    case CaretStep::Down:
        caret_ = onLine(std::min(from.line + 1, last));
        break;
    case CaretStep::LineStart:
        caret_.column = 0;
        break;
    case CaretStep::LineEnd:
        caret_.column = lineLength(from.line);
        break;
    case CaretStep::PageUp:
        caret_ = onLine(from.line - std::min(from.line, page));
        // The view moves by the same page as the caret, so the caret keeps its row where there is
        // room: with a page of 30, top 130 and caret 135 become 100 and 105.
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepSub);
        break;
    case CaretStep::PageDown:
        caret_ = onLine(from.line + std::min(last - from.line, page));
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
        break;
    case CaretStep::TextStart:
        caret_ = {};
        break;
    case CaretStep::TextEnd:
        caret_ = {last, lineLength(last)};
        break;
    }
    // A plain move brings the anchor along and so drops the selection; a selecting move leaves it
    // behind as the fixed end.
    if (!event.matches(key->select))
        anchor_ = caret_;
    keepCaretInSight();
    viewport()->update();
    return true;
}

std::uint64_t CodeView::lineLength(std::uint64_t line) const {
    if (!text_)
        return 0;
    // Asked for none of the columns from past its end, a long line gives only its last stretch.
    const std::vector<PreviewLine> lines = text_->lines(line, 1, PreviewText::kAllColumns, 0);
    // The piece's start plus its size is the whole length: a last stretch of 100 units starting at
    // column 900 means 1,000. Counting the converted QString gives UTF-16 units, not UTF-8 bytes.
    return lines.empty() ? 0 : lines.front().firstColumn + QString::fromStdString(lines.front().text).size();
}

std::uint64_t CodeView::characterWidth(std::uint64_t line, std::uint64_t column, bool forward) const {
    // Two units are enough to recognise a pair. For "a", a surrogate pair and "b", going back from
    // column 3 reads columns 1 and 2 and gives 2; going back from column 1 starts at 0, finds "a"
    // and gives 1.
    const std::uint64_t from = forward ? column : column - std::min<std::uint64_t>(column, 2);
    const std::vector<PreviewLine> lines = text_ ? text_->lines(line, 1, from, 2) : std::vector<PreviewLine>();
    if (lines.empty())
        return 1;
    const QString text = QString::fromStdString(lines.front().text);
    // Where a pair next to the caret would begin.
    const std::int64_t pair = static_cast<std::int64_t>(from) - static_cast<std::int64_t>(lines.front().firstColumn);
    const bool whole =
        pair >= 0 && pair + 1 < text.size() && text[pair].isHighSurrogate() && text[pair + 1].isLowSurrogate();
    return whole ? 2 : 1;
}

void CodeView::keepCaretInSight() {
    BringIntoSight(verticalScrollBar(), caret_.line, static_cast<std::uint64_t>(linesInView()));
    BringIntoSight(horizontalScrollBar(), caret_.column, static_cast<std::uint64_t>(columnsInView()));
}

void CodeView::mousePressEvent(QMouseEvent* event) {
    // The context menu's actions take the element where it was asked for.
    if (event->button() == Qt::RightButton && anchor_ == caret_) {
        // An existing selection is left as it is, so a right click does not lose it.
        anchor_ = caret_ = positionAt(event->position().toPoint());
        viewport()->update();
    }
    if (event->button() != Qt::LeftButton)
        return;
    caret_ = positionAt(event->position().toPoint());
    // With Shift the old anchor stays, and the selection stretches from it to the click.
    if (!(event->modifiers() & Qt::ShiftModifier))
        anchor_ = caret_;
    viewport()->update();
}

void CodeView::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton))
        return;
    QPoint point = event->position().toPoint();
    // Dragging past the top or the bottom scrolls on.
    if (point.y() < 0)
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    else if (point.y() >= viewport()->height())
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    // After scrolling, the point is pulled back inside the viewport, so the caret lands on a line
    // at the edge. The anchor is not touched, which is what makes a drag select.
    point.setY(std::clamp(point.y(), 0, viewport()->height() - 1));
    caret_ = positionAt(point);
    viewport()->update();
}

void CodeView::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update(); // the caret shows only with the focus
}

void CodeView::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

CodeView::Position CodeView::positionAt(QPoint point) const {
    if (lineCount_ == 0)
        return {};
    // A point above the view counts as its first row, and one below the last line as the last
    // line.
    const std::uint64_t number = std::min(
        firstVisibleLine() + static_cast<std::uint64_t>(std::max(point.y(), 0) / lineHeight()), lineCount_ - 1);
    const std::vector<PreviewLine> lines = linesInSight(number, 1);
    if (lines.empty())
        return {number, 0};
    const ShownLine part = shown(lines.front(), number, false);
    const auto leftColumn = static_cast<std::uint64_t>(horizontalScrollBar()->value());
    const double x = point.x() - marginWidth() - 4 -
                     (static_cast<double>(part.firstColumn) - static_cast<double>(leftColumn)) * columnWidth();
    // Points in the margin give a negative x and count as the first column laid out.
    const int cursor = part.layout->lineAt(0).xToCursor(std::max(x, 0.0));
    return {number, part.firstColumn + static_cast<std::uint64_t>(cursor)};
}

void CodeView::updateScrollBars() {
    const auto lines = static_cast<std::uint64_t>(linesInView());
    // The last line stops at the bottom edge: 100 lines with 30 in view give a maximum of 70.
    verticalScrollBar()->setRange(0, ClampToInt(lineCount_ > lines ? lineCount_ - lines : 0));
    verticalScrollBar()->setPageStep(linesInView());
    const int columns = columnsInView();
    const std::uint64_t longest = text_ ? text_->index().longestLine() : 0;
    // The extra column leaves room for the caret after the longest line's end: 200 units with 80
    // columns in view give 121, which shows columns 121 to 200.
    horizontalScrollBar()->setRange(0, std::max(ClampToInt(longest) - columns + 1, 0));
    horizontalScrollBar()->setPageStep(columns);
}

int CodeView::marginWidth() const {
    int digits = 1;
    // Counts decimal digits: 100 is divided twice before it falls below 10, giving 3. The margin
    // therefore widens when the count passes 9, 99 and so on, which leaves less room for text.
    for (std::uint64_t lines = std::max<std::uint64_t>(1, lineCount_); lines >= 10; lines /= 10)
        ++digits;
    return 8 + fontMetrics().horizontalAdvance(QLatin1Char('9')) * digits;
}

int CodeView::lineHeight() const {
    // Never 0, as linesInView() and positionAt() divide by it.
    return std::max(fontMetrics().height(), 1);
}

int CodeView::columnWidth() const {
    return std::max(fontMetrics().horizontalAdvance(QLatin1Char('9')), 1);
}

int CodeView::linesInView() const {
    // At least one, so that the page keys still move the caret in a view lower than a line.
    return std::max(viewport()->height() / lineHeight(), 1);
}

int CodeView::columnsInView() const {
    return std::max((viewport()->width() - marginWidth()) / columnWidth(), 1);
}

void CodeView::askForLine() {
    if (lineCount_ == 0)
        return;
    const std::optional<QString> answer =
        ui::Dialogs::inputText(this, lblGoToLine_->text(), lblLineNumber_->text().arg(lineCount_));
    bool number = false;
    const qulonglong line = answer ? answer->trimmed().toULongLong(&number) : 0;
    if (number && line > 0)
        goToLine(line - 1);
}

} // namespace quintarel
