/*
 * Splits XML into coloured stretches, one line at a time, with a state machine that accepts broken
 * markup. run() picks a step by the state: content() looks for the next '<', tag() takes what
 * follows a tag's name, and until() and quoted() run to a closing text. The state belongs to the
 * caller and outlives the line, which lets a construct span several lines. The same steps serve
 * for colouring and for merely following the state.
 */
#include "sources/XmlLexer.h"

namespace quintarel {
namespace {

// Only ASCII characters steer the lexer, so it runs alike on decoded UTF-16 text and on the raw
// bytes or code units of a file, whose other characters all count as name characters.
template <typename CharT> bool IsBlank(CharT c) {
    return c == CharT(' ') || c == CharT('\t') || c == CharT('\r') || c == CharT('\n');
}

template <typename CharT> bool IsNameChar(CharT c) {
    return !IsBlank(c) && c != CharT('=') && c != CharT('>') && c != CharT('/') && c != CharT('"') &&
           c != CharT('\'') && c != CharT('<');
}

template <typename CharT> class LineLexer {
public:
    using View = std::basic_string_view<CharT>;

    // Without `tokens`, only the state is followed.
    LineLexer(View line, XmlLexState& state, std::vector<XmlToken>* tokens)
        : line_(line), state_(state), tokens_(tokens) {}

    // Every step consumes at least one character, so a line of any content ends.
    void run() {
        // An empty line leaves the state untouched.
        while (at_ < line_.size()) {
            switch (state_) {
            case XmlLexState::Content:
                content();
                break;
            case XmlLexState::Tag:
                tag();
                break;
            case XmlLexState::DoubleQuoted:
            case XmlLexState::SingleQuoted:
                quoted(state_ == XmlLexState::DoubleQuoted ? CharT('"') : CharT('\''));
                break;
            case XmlLexState::Comment:
                until("-->", XmlTokenKind::Comment);
                break;
            case XmlLexState::CData:
                until("]]>", XmlTokenKind::CData);
                break;
            case XmlLexState::ProcessingInstruction:
                until("?>", XmlTokenKind::ProcessingInstruction);
                break;
            case XmlLexState::Declaration:
                until(">", XmlTokenKind::Markup);
                break;
            }
        }
    }

private:
    void emit(std::size_t start, std::size_t end, XmlTokenKind kind) {
        if (tokens_ != nullptr && end > start)
            tokens_->push_back({start, end - start, kind});
    }

    void content() {
        at_ = line_.find(CharT('<'), at_);
        // The rest of the line is character data, which gets no token.
        if (at_ == View::npos) {
            at_ = line_.size();
            return;
        }
        // The longer openings are tested first, because "<!" is also the start of "<!--" and
        // "<![CDATA[".
        if (startsWith(at_, "<!--")) {
            begin(XmlLexState::Comment, 4);
        } else if (startsWith(at_, "<![CDATA[")) {
            begin(XmlLexState::CData, 9);
        } else if (startsWith(at_, "<?")) {
            begin(XmlLexState::ProcessingInstruction, 2);
        } else if (startsWith(at_, "<!")) {
            begin(XmlLexState::Declaration, 2);
        } else {
            // The token covers the bracket, an optional slash and the name: "</item>" gives start
            // 0 and length 6, and tag() then emits the '>' by itself.
            const std::size_t start = at_++;
            if (at_ < line_.size() && line_[at_] == CharT('/'))
                ++at_;
            while (at_ < line_.size() && IsNameChar(line_[at_]))
                ++at_;
            emit(start, at_, XmlTokenKind::Markup);
            state_ = XmlLexState::Tag;
        }
    }

    // A construct that runs until its closing text, possibly over several lines.
    void begin(XmlLexState state, std::size_t opening) {
        // at_ moves past the opening, so "<!-->" is not taken as closed by its own dashes.
        // tokenStart_ keeps the place where the token has to start.
        tokenStart_ = at_;
        at_ += opening;
        state_ = state;
        continued_ = true;
    }

    bool startsWith(std::size_t at, std::string_view ascii) const {
        // `at` must not exceed the line's size, or the unsigned subtraction would wrap.
        if (line_.size() - at < ascii.size())
            return false;
        for (std::size_t i = 0; i < ascii.size(); ++i)
            if (line_[at + i] != CharT(ascii[i]))
                return false;
        return true;
    }

    // The closing text is char while the line may be char16_t, so candidates are found by their
    // first character and then compared. In "a--->" the search for "-->" fails at 1 and matches at
    // 2. `ascii` must not be empty.
    std::size_t find(std::string_view ascii, std::size_t from) const {
        for (std::size_t at = line_.find(CharT(ascii[0]), from); at != View::npos;
             at = line_.find(CharT(ascii[0]), at + 1))
            if (startsWith(at, ascii))
                return at;
        return View::npos;
    }

    void until(std::string_view closing, XmlTokenKind kind) {
        // For "<!--a-->" the token starts at tokenStart_ and covers all 8 characters. On a line
        // that begins inside the comment, continued_ is false and the token starts at at_.
        const std::size_t start = continued_ ? tokenStart_ : at_;
        continued_ = false;
        const std::size_t end = find(closing, at_);
        if (end == View::npos) {
            // The state stays as it is, so the next line goes on looking for the closing text.
            at_ = line_.size();
        } else {
            at_ = end + closing.size();
            state_ = XmlLexState::Content;
        }
        emit(start, at_, kind);
    }

    void tag() {
        const CharT c = line_[at_];
        if (IsBlank(c)) {
            ++at_;
        } else if (c == CharT('>') || (c == CharT('/') && at_ + 1 < line_.size() && line_[at_ + 1] == CharT('>'))) {
            // "/>" makes one token of two characters; a slash without '>' right after it is
            // handled with '=' below.
            const std::size_t start = at_;
            at_ += c == CharT('>') ? 1 : 2;
            emit(start, at_, XmlTokenKind::Markup);
            state_ = XmlLexState::Content;
        } else if (c == CharT('"') || c == CharT('\'')) {
            // The state records which quote opened the value, so the apostrophe in "it's" does not
            // end a double-quoted one.
            tokenStart_ = at_++;
            continued_ = true;
            state_ = c == CharT('"') ? XmlLexState::DoubleQuoted : XmlLexState::SingleQuoted;
        } else if (c == CharT('=') || c == CharT('/')) {
            emit(at_, at_ + 1, XmlTokenKind::Markup);
            ++at_;
        } else if (c == CharT('<')) {
            // A tag left unclosed: markup goes on from the next one, as a reader of broken text expects.
            state_ = XmlLexState::Content;
            // Called directly because the change of state consumes nothing, and every step has to
            // move forward. The '<' is at at_, so it is found at once.
            content();
        } else {
            // The branches above took every character that cannot be in a name, so the loop moves
            // at least once.
            const std::size_t start = at_;
            while (at_ < line_.size() && IsNameChar(line_[at_]))
                ++at_;
            emit(start, at_, XmlTokenKind::AttributeName);
        }
    }

    void quoted(CharT quote) {
        const std::size_t start = continued_ ? tokenStart_ : at_;
        continued_ = false;
        // Only the matching quote ends a value; '<' and '>' inside it are passed over.
        const std::size_t end = line_.find(quote, at_);
        if (end == View::npos) {
            at_ = line_.size();
        } else {
            at_ = end + 1;
            state_ = XmlLexState::Tag;
        }
        emit(start, at_, XmlTokenKind::AttributeValue);
    }

    View line_;
    // The caller's variable, updated while the line is read.
    XmlLexState& state_;
    std::vector<XmlToken>* tokens_;
    std::size_t at_ = 0;
    std::size_t tokenStart_ = 0;
    // Set when a construct opened on this line and its token has not been emitted yet.
    bool continued_ = false;
};

} // namespace

std::vector<XmlToken> LexXmlLine(std::u16string_view line, XmlLexState& state) {
    std::vector<XmlToken> tokens;
    LineLexer<char16_t>(line, state, &tokens).run();
    return tokens;
}

void SkipXmlLine(std::string_view line, XmlLexState& state) {
    LineLexer<char>(line, state, nullptr).run();
}

void SkipXmlLine(std::u16string_view line, XmlLexState& state) {
    LineLexer<char16_t>(line, state, nullptr).run();
}

} // namespace quintarel
