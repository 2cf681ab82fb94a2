#include "sources/XmlHighlighter.h"

namespace quintarel {

XmlHighlighter::XmlHighlighter(QTextDocument* document) : QSyntaxHighlighter(document) {
    auto format = [](const char* colour, bool italic = false) {
        QTextCharFormat f;
        f.setForeground(QColor(colour));
        f.setFontItalic(italic);
        return f;
    };
    formats_[static_cast<int>(XmlTokenKind::Markup)] = format("#000080");
    formats_[static_cast<int>(XmlTokenKind::AttributeName)] = format("#a0522d");
    formats_[static_cast<int>(XmlTokenKind::AttributeValue)] = format("#0000ff");
    formats_[static_cast<int>(XmlTokenKind::Comment)] = format("#808080", true);
    formats_[static_cast<int>(XmlTokenKind::CData)] = format("#008000");
    formats_[static_cast<int>(XmlTokenKind::ProcessingInstruction)] = format("#800080");
}

void XmlHighlighter::highlightBlock(const QString& text) {
    const int previous = previousBlockState();
    auto state = previous < 0 ? XmlLexState::Content : static_cast<XmlLexState>(previous);
    const std::u16string_view line(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size()));
    for (const XmlToken& token : LexXmlLine(line, state))
        setFormat(static_cast<int>(token.start), static_cast<int>(token.length),
                  formats_[static_cast<int>(token.kind)]);
    setCurrentBlockState(static_cast<int>(state));
}

} // namespace quintarel
