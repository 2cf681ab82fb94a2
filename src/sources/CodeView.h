#pragma once

#include "sources/PreviewText.h"
#include "ui/ThemeColours.h"

#include <QAbstractScrollArea>
#include <QTextCharFormat>
#include <QTextLayout>

#include <array>
#include <memory>
#include <utility>

class QLabel;

namespace quintarel {

// A read-only view of a file's lines, coloured as XML, with line numbers in a margin. It reads and
// decodes only the lines in sight, and of a long line only the columns in sight, so a file of any
// size shows and scrolls at once; its line count grows while the file's index is being built.
// Keys: arrows, Home/End, page keys and Ctrl+Home/Ctrl+End move the caret, which the view keeps in
// sight, and with Shift select; Ctrl+C copies the selection, Ctrl+G asks for a line to go to.
class CodeView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit CodeView(QWidget* parent = nullptr);

    // Shows `text` from its first line with nothing selected; none shows nothing.
    void showText(std::shared_ptr<const PreviewText> text);
    // Takes in the lines the index has counted since the last call.
    void linesCounted();
    // Colours the markup with this set from now on.
    void useColours(const ui::ThemeColours& colours);

    std::uint64_t lineCount() const { return lineCount_; }
    std::uint64_t firstVisibleLine() const;
    // Scrolls the line (0-based; the last one when past the end) to the top and puts the caret at
    // its start.
    void goToLine(std::uint64_t line);
    // The whole text of a line; empty past the end.
    QString lineText(std::uint64_t line) const;
    // The text shown; none when nothing is.
    std::shared_ptr<const PreviewText> text() const { return text_; }
    // The caret's line (0-based) and column (UTF-16 code units into the line).
    std::pair<std::uint64_t, std::uint64_t> caret() const { return {caret_.line, caret_.column}; }
    // The selected text, its lines joined by LF; empty when nothing is selected.
    QString selectedText() const;
    // The colours of the line's characters in sight, as painted: positions count from the first
    // column in sight.
    QList<QTextLayout::FormatRange> lineFormats(std::uint64_t line) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    struct Position {
        std::uint64_t line = 0;
        std::uint64_t column = 0;
        auto operator<=>(const Position&) const = default;
    };
    // The part of a line in sight, laid out for painting.
    struct ShownLine {
        std::uint64_t firstColumn = 0; // the line's column where `layout` begins
        std::unique_ptr<QTextLayout> layout;
    };

    std::vector<PreviewLine> linesInSight(std::uint64_t first, std::uint64_t count) const;
    ShownLine shown(const PreviewLine& line, std::uint64_t number, bool withSelection) const;
    Position positionAt(QPoint point) const;
    // Moves the caret for a caret key, selecting with Shift; false for another key.
    bool moveCaret(const QKeyEvent& event);
    // Code units in the line; of a long line only its end is read.
    std::uint64_t lineLength(std::uint64_t line) const;
    // Code units in the character after `column` (before it when not `forward`): 2 for a surrogate pair.
    std::uint64_t characterWidth(std::uint64_t line, std::uint64_t column, bool forward) const;
    void keepCaretInSight();
    void updateScrollBars();
    int marginWidth() const;
    int lineHeight() const;
    int columnWidth() const;
    // Lines wholly in sight, at least one.
    int linesInView() const;
    int columnsInView() const;
    void askForLine();

    std::shared_ptr<const PreviewText> text_;
    std::uint64_t lineCount_ = 0;
    const QLabel* lblGoToLine_;   // the question for a line: its title
    const QLabel* lblLineNumber_; // and its prompt, "%1" the last line
    std::array<QTextCharFormat, 6> formats_;
    Position anchor_;
    Position caret_;
};

} // namespace quintarel
