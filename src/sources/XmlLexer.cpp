#include "sources/XmlLexer.h"

namespace quintarel {
namespace {

bool IsBlank(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

bool IsNameChar(char16_t c) {
    return !IsBlank(c) && c != u'=' && c != u'>' && c != u'/' && c != u'"' && c != u'\'' && c != u'<';
}

class LineLexer {
public:
    LineLexer(std::u16string_view line, XmlLexState& state) : line_(line), state_(state) {}

    std::vector<XmlToken> run() {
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
                quoted(state_ == XmlLexState::DoubleQuoted ? u'"' : u'\'');
                break;
            case XmlLexState::Comment:
                until(u"-->", XmlTokenKind::Comment);
                break;
            case XmlLexState::CData:
                until(u"]]>", XmlTokenKind::CData);
                break;
            case XmlLexState::ProcessingInstruction:
                until(u"?>", XmlTokenKind::ProcessingInstruction);
                break;
            case XmlLexState::Declaration:
                until(u">", XmlTokenKind::Markup);
                break;
            }
        }
        return std::move(tokens_);
    }

private:
    void emit(std::size_t start, std::size_t end, XmlTokenKind kind) {
        if (end > start)
            tokens_.push_back({start, end - start, kind});
    }

    void content() {
        at_ = line_.find(u'<', at_);
        if (at_ == std::u16string_view::npos) {
            at_ = line_.size();
            return;
        }
        std::u16string_view rest = line_.substr(at_);
        if (rest.starts_with(u"<!--")) {
            begin(XmlLexState::Comment, 4);
        } else if (rest.starts_with(u"<![CDATA[")) {
            begin(XmlLexState::CData, 9);
        } else if (rest.starts_with(u"<?")) {
            begin(XmlLexState::ProcessingInstruction, 2);
        } else if (rest.starts_with(u"<!")) {
            begin(XmlLexState::Declaration, 2);
        } else {
            const std::size_t start = at_++;
            if (at_ < line_.size() && line_[at_] == u'/')
                ++at_;
            while (at_ < line_.size() && IsNameChar(line_[at_]))
                ++at_;
            emit(start, at_, XmlTokenKind::Markup);
            state_ = XmlLexState::Tag;
        }
    }

    // A construct that runs until its closing text, possibly over several lines.
    void begin(XmlLexState state, std::size_t opening) {
        tokenStart_ = at_;
        at_ += opening;
        state_ = state;
        continued_ = true;
    }

    void until(std::u16string_view closing, XmlTokenKind kind) {
        const std::size_t start = continued_ ? tokenStart_ : at_;
        continued_ = false;
        const std::size_t end = line_.find(closing, at_);
        if (end == std::u16string_view::npos) {
            at_ = line_.size();
        } else {
            at_ = end + closing.size();
            state_ = XmlLexState::Content;
        }
        emit(start, at_, kind);
    }

    void tag() {
        const char16_t c = line_[at_];
        if (IsBlank(c)) {
            ++at_;
        } else if (c == u'>' || (c == u'/' && at_ + 1 < line_.size() && line_[at_ + 1] == u'>')) {
            const std::size_t start = at_;
            at_ += c == u'>' ? 1 : 2;
            emit(start, at_, XmlTokenKind::Markup);
            state_ = XmlLexState::Content;
        } else if (c == u'"' || c == u'\'') {
            tokenStart_ = at_++;
            continued_ = true;
            state_ = c == u'"' ? XmlLexState::DoubleQuoted : XmlLexState::SingleQuoted;
        } else if (c == u'=' || c == u'/') {
            emit(at_, at_ + 1, XmlTokenKind::Markup);
            ++at_;
        } else {
            const std::size_t start = at_;
            while (at_ < line_.size() && IsNameChar(line_[at_]))
                ++at_;
            emit(start, at_, XmlTokenKind::AttributeName);
        }
    }

    void quoted(char16_t quote) {
        const std::size_t start = continued_ ? tokenStart_ : at_;
        continued_ = false;
        const std::size_t end = line_.find(quote, at_);
        if (end == std::u16string_view::npos) {
            at_ = line_.size();
        } else {
            at_ = end + 1;
            state_ = XmlLexState::Tag;
        }
        emit(start, at_, XmlTokenKind::AttributeValue);
    }

    std::u16string_view line_;
    XmlLexState& state_;
    std::size_t at_ = 0;
    std::size_t tokenStart_ = 0;
    bool continued_ = false;
    std::vector<XmlToken> tokens_;
};

} // namespace

std::vector<XmlToken> LexXmlLine(std::u16string_view line, XmlLexState& state) {
    return LineLexer(line, state).run();
}

} // namespace quintarel
