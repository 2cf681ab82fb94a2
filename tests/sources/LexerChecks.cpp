/*
 * Lexes one line from each state up to Declaration and gathers what breaks the token rules into
 * one string, so a caller can compare it with the empty string. The full lexer and both state-only
 * skips start from the same state and must agree on the one they leave.
 */
#include "sources/LexerChecks.h"

#include "sources/XmlLexer.h"

namespace quintarel::test {

std::string LexedFaults(const std::string& line) {
    // The bytes as code units: only ASCII characters steer the lexer.
    std::u16string wide;
    // Through unsigned char, or 0x96 would widen to 0xFF96 where char is signed.
    for (const char c : line)
        wide += static_cast<char16_t>(static_cast<unsigned char>(c));
    std::string faults;
    for (int start = 0; start <= static_cast<int>(XmlLexState::Declaration); ++start) {
        XmlLexState lexed = static_cast<XmlLexState>(start);
        XmlLexState skipped = lexed;
        XmlLexState skippedWide = lexed;
        std::size_t end = 0;
        for (const XmlToken& token : LexXmlLine(wide, lexed)) {
            if (token.start < end || token.length == 0 || token.start + token.length > wide.size())
                faults += "token " + std::to_string(token.start) + "+" + std::to_string(token.length) + " from state " +
                          std::to_string(start) + "; ";
            end = token.start + token.length;
        }
        SkipXmlLine(line, skipped);
        SkipXmlLine(wide, skippedWide);
        if (skipped != lexed || skippedWide != lexed)
            faults += "following the state alone ends elsewhere from state " + std::to_string(start) + "; ";
    }
    return faults;
}

} // namespace quintarel::test
