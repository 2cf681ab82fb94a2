/*
 * Offers three actions on the element at the preview's caret: choose rows, choose a column, copy a
 * path. Each one rebuilds the shown text with PlaceAtCaret, finds the element in it with
 * LocateElement and hands both to the path functions. Rows and columns leave as signals, and the
 * path goes to the clipboard. Nothing is kept between two triggers, so each works on the text and
 * caret of that moment.
 */
#include "sources/PreviewElementActions.h"

#include "sources/CodeView.h"
#include "sources/ElementAtOffset.h"
#include "sources/PathsFromHere.h"
#include "ui/MessageBoxes.h"
#include "ui/MessageLabel.h"
#include "ui/WaitCursor.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>

#include <optional>

namespace quintarel {
namespace {

// How much of the file after the caret's line is read: enough to see the namesakes that follow an
// element and the kinds of element that make up the rows, without reading a huge file whole.
constexpr std::size_t kBytesAfterCaret = std::size_t{16} << 20;
constexpr std::uint64_t kLinesPerRead = 4096;

// The shown text from its start, with the caret's place in it.
struct Place {
    // Lines are joined with LF here, so `offset` is a place in this string and not in the file.
    std::string text;
    std::size_t offset = 0;
};

std::optional<Place> PlaceAtCaret(const CodeView& view) {
    const std::shared_ptr<const PreviewText> shown = view.text();
    if (!shown)
        return std::nullopt;
    const auto [caretLine, caretColumn] = view.caret();
    Place place;
    bool placed = false;
    std::uint64_t number = 0;
    // Reads on until the caret's line is found and 16 MiB follow the caret, or the lines run out.
    // The size is checked between batches, so the text may run past that. The subtraction is
    // reached only once `offset` is set.
    while (!placed || place.text.size() - place.offset < kBytesAfterCaret) {
        const std::vector<PreviewLine> lines = shown->lines(number, kLinesPerRead);
        if (lines.empty())
            break;
        for (const PreviewLine& line : lines) {
            if (number == caretLine) {
                // A caret before a line's first tag (where Ctrl+G puts it) stands for that tag.
                const QString text = QString::fromStdString(line.text);
                // The caret's column may lie past the end of the line, so it is limited to the
                // line's length.
                qsizetype column = static_cast<qsizetype>(std::min<std::uint64_t>(caretColumn, text.size()));
                // In "  <Item>" a caret at column 0 or 1 moves to 2, while one inside the tag
                // stays. On a blank line it goes to the end.
                if (text.left(column).trimmed().isEmpty())
                    while (column < text.size() && text[column].isSpace())
                        ++column;
                // The column counts UTF-16 units but the text is UTF-8, so the part before the
                // caret is measured in bytes: one "é" is 1 column and 2 bytes.
                place.offset = place.text.size() + static_cast<std::size_t>(text.left(column).toUtf8().size());
                placed = true;
            }
            place.text += line.text;
            place.text += '\n';
            ++number;
        }
    }
    // The caret's line was not among the lines the preview could give.
    if (!placed)
        return std::nullopt;
    return place;
}

QAction* AddAction(QWidget* window, QWidget* view, const char* name, const QString& caption, const QKeySequence& key) {
    auto* action = new QAction(caption, window);
    action->setObjectName(name);
    action->setShortcut(key);
    // The keys work only while the view or one of its children has the focus, so the window's
    // other editors keep them for themselves.
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    view->addAction(action);
    return action;
}

} // namespace

PreviewElementActions::PreviewElementActions(QWidget* window, CodeView* view, std::function<QString()> rowExpression)
    : QObject(window), window_(window), view_(view), rowExpression_(std::move(rowExpression)),
      lblRowsNotNames_(ui::AddMessageLabel(
          view, "lblRowsNotNames",
          tr("\"Column from here\" needs a row expression made of names, such as //Item: choose \"Rows like "
             "this\" on a row first."))),
      lblNoRow_(ui::AddMessageLabel(view, "lblNoRow", tr("The row expression \"%1\" selects no element here."))) {
    // Qt builds the context menu from the view's own actions, in the order they are added below.
    view->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(AddAction(window, view, "ARowsLikeThis", tr("Rows like this"), QKeySequence(Qt::CTRL | Qt::Key_R)),
            &QAction::triggered, this, &PreviewElementActions::takeRows);
    connect(AddAction(window, view, "AColumnFromHere", tr("Column from here"), QKeySequence(Qt::CTRL | Qt::Key_L)),
            &QAction::triggered, this, &PreviewElementActions::takeColumn);
    connect(AddAction(window, view, "ACopyXPath", tr("Copy XPath"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C)),
            &QAction::triggered, this, &PreviewElementActions::copyPath);
}

// Does nothing when no text is shown or no element is found at the caret.
void PreviewElementActions::takeRows() {
    ui::WaitCursor wait;
    const std::optional<Place> place = PlaceAtCaret(*view_);
    const std::optional<ElementLocation> element = place ? LocateElement(place->text, place->offset) : std::nullopt;
    if (element)
        emit rowsChosen(QString::fromStdString(RowsLikeThis(*element, ElementNamePaths(place->text))));
}

void PreviewElementActions::takeColumn() {
    // Both outlive the block below: the column is worked out from the same text and offset that
    // located the element.
    std::optional<Place> place;
    std::optional<ElementLocation> element;
    {
        // The wait cursor ends with this block, so it is gone before a message box can open.
        ui::WaitCursor wait;
        place = PlaceAtCaret(*view_);
        element = place ? LocateElement(place->text, place->offset) : std::nullopt;
    }
    if (!element)
        return;
    const QString rows = rowExpression_();
    const auto column = ColumnFromHere(rows.toStdString(), *element, place->text, place->offset);
    if (column)
        emit columnChosen(QString::fromStdString(column->name), QString::fromStdString(column->xpath));
    else if (column.error() == ColumnFromPlaceError::RowsNotNames)
        ui::MessageBoxes::showError(window_, lblRowsNotNames_->text());
    else
        ui::MessageBoxes::showError(window_, lblNoRow_->text().arg(rows.trimmed()));
}

void PreviewElementActions::copyPath() {
    ui::WaitCursor wait;
    const std::optional<Place> place = PlaceAtCaret(*view_);
    if (const auto element = place ? LocateElement(place->text, place->offset) : std::nullopt)
        QGuiApplication::clipboard()->setText(QString::fromStdString(PositionalPath(*element)));
}

} // namespace quintarel
