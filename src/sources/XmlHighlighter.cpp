/*
 * Lexes each text block and paints its tokens with one format per kind. The lexer state at the end
 * of a block is kept as Qt's block state, so the next block resumes inside an unfinished comment,
 * tag or value.
 */
#include "sources/XmlHighlighter.h"

namespace quintarel {

XmlHighlighter::XmlHighlighter(QTextDocument* document) : QSyntaxHighlighter(document) {}

void XmlHighlighter::useColours(const ui::ThemeColours& colours) {
    auto format = [](const QColor& colour, bool italic = false) {
        QTextCharFormat f;
        f.setForeground(colour);
        f.setFontItalic(italic);
        return f;
    };
    // The enum's value is the index, so the array must have a slot for every XmlTokenKind.
    formats_[static_cast<int>(XmlTokenKind::Markup)] = format(colours.markup);
    formats_[static_cast<int>(XmlTokenKind::AttributeName)] = format(colours.attributeName);
    formats_[static_cast<int>(XmlTokenKind::AttributeValue)] = format(colours.attributeValue);
    formats_[static_cast<int>(XmlTokenKind::Comment)] = format(colours.comment, true);
    formats_[static_cast<int>(XmlTokenKind::CData)] = format(colours.cdata);
    formats_[static_cast<int>(XmlTokenKind::ProcessingInstruction)] = format(colours.processingInstruction);
    rehighlight();
}

void XmlHighlighter::highlightBlock(const QString& text) {
    const int previous = previousBlockState();
    // Qt gives -1 where no earlier block has set a state, as for the first block.
    auto state = previous < 0 ? XmlLexState::Content : static_cast<XmlLexState>(previous);
    const std::u16string_view line(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size()));
    for (const XmlToken& token : LexXmlLine(line, state))
        setFormat(static_cast<int>(token.start), static_cast<int>(token.length),
                  formats_[static_cast<int>(token.kind)]);
    // When this value changes, Qt highlights the following block too, so an opened comment spreads
    // downwards.
    setCurrentBlockState(static_cast<int>(state));
}

} // namespace quintarel
