#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace quintarel {

// What a stretch of XML text is, for colouring it.
enum class XmlTokenKind { Markup, AttributeName, AttributeValue, Comment, CData, ProcessingInstruction };

struct XmlToken {
    std::size_t start = 0;
    std::size_t length = 0;
    XmlTokenKind kind = XmlTokenKind::Markup;
    bool operator==(const XmlToken&) const = default;
};

// Where a line ends inside the markup, so that the next line goes on from there.
enum class XmlLexState { Content, Tag, DoubleQuoted, SingleQuoted, Comment, CData, ProcessingInstruction, Declaration };

// The coloured stretches of one line of XML (character data between tags is left out), starting in
// `state` and leaving in it the state at the end of the line.
std::vector<XmlToken> LexXmlLine(std::u16string_view line, XmlLexState& state);

// Moves `state` over one line as LexXmlLine does, keeping no tokens. Takes a line as the file holds
// it: bytes of an encoding whose ASCII characters are single bytes, or UTF-16 code units.
void SkipXmlLine(std::string_view line, XmlLexState& state);
void SkipXmlLine(std::u16string_view line, XmlLexState& state);

} // namespace quintarel
