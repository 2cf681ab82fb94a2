/*
 * Runs a small state machine over raw markup to count the '=' signs outside quotes in each start
 * tag. feed() settles the encoding from the first two bytes, then turns the rest into characters
 * for step(), through feedBytes() when each byte stands for itself. State, quote, run length and a
 * half-read unit are members, so a source may be cut anywhere between calls. Once refused_ is set
 * it stays set, and failure() gives the reason.
 */
#include "xml/AttributeCounter.h"

#include <cstring>

namespace quintarel::xml::detail {
namespace {

bool IsNameStart(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x80 || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':';
}

} // namespace

void AttributeCounter::detectEncoding(unsigned char first, unsigned char second) {
    // The UTF-16 pairs are tested first because '<' with a zero byte would otherwise fall under
    // the zero test below and go uncounted.
    if ((first == 0xFF && second == 0xFE) || (first == '<' && second == 0))
        encoding_ = Encoding::Utf16LittleEndian;
    else if ((first == 0xFE && second == 0xFF) || (first == 0 && second == '<'))
        encoding_ = Encoding::Utf16BigEndian;
    else if (first == 0 || second == 0 || first == 0x4C) // UTF-32 or EBCDIC ('<' is 0x4C there)
        encoding_ = Encoding::NotCounted;
    else
        encoding_ = Encoding::Bytes;
}

void AttributeCounter::feedBytes(const char* bytes, std::size_t size) {
    const char* at = bytes;
    const char* const end = bytes + size;
    while (at < end && !refused_) {
        switch (state_) {
        case State::Text:
        case State::Quoted:
            // Text and quoted values, most of a source, are jumped over.
            at = static_cast<const char*>(std::memchr(at, state_ == State::Text ? '<' : quote_, end - at));
            // With no '<' or closing quote in the rest, the state cannot change, and the next
            // piece goes on from it.
            if (at == nullptr)
                return;
            step(*at++);
            break;
        case State::StartTag:
            // So are names and blanks: only a quote, '=' or '>' changes anything.
            while (at < end && *at != '"' && *at != '\'' && *at != '=' && *at != '>')
                ++at;
            if (at < end)
                step(*at++);
            break;
        default:
            step(*at++);
            break;
        }
    }
}

bool AttributeCounter::feed(const char* bytes, std::size_t size) {
    for (std::size_t at = 0; at < size && !refused_; ++at) {
        if (encoding_ == Encoding::NotCounted)
            return true;
        if (encoding_ == Encoding::Bytes) {
            feedBytes(bytes + at, size - at);
            break;
        }
        const auto byte = static_cast<unsigned char>(bytes[at]);
        // Two bytes are needed for a unit, and for the first guess at the encoding; a lone one
        // waits here, even across calls.
        if (pending_ < 0) {
            pending_ = byte;
            continue;
        }
        const auto first = static_cast<unsigned char>(pending_);
        pending_ = -1;
        if (encoding_ == Encoding::Unknown) {
            detectEncoding(first, byte);
            // The two bytes used for detection are also content, so they are replayed. In UTF-16
            // they were either a byte order mark, which is dropped, or '<' itself.
            if (encoding_ == Encoding::Bytes) {
                step(static_cast<char>(first));
                step(static_cast<char>(byte));
            } else if (encoding_ != Encoding::NotCounted && first != 0xFF && first != 0xFE) {
                step('<');
            }
            continue;
        }
        // For '=' the bytes are 3D 00 in little-endian and 00 3D in big-endian; both give 0x003D.
        const unsigned unit = encoding_ == Encoding::Utf16LittleEndian ? first | byte << 8 : first << 8 | byte;
        // Markup is ASCII; any other character only needs to be none of it.
        step(unit < 0x80 ? static_cast<char>(unit) : 'x');
    }
    return !refused_;
}

void AttributeCounter::step(char c) {
    switch (state_) {
    case State::Text:
        if (c == '<')
            state_ = State::Open;
        break;
    case State::Open:
        if (c == '!') {
            state_ = State::Bang;
        } else if (c == '?') {
            state_ = State::Instruction;
            run_ = 0;
        } else if (IsNameStart(c)) {
            state_ = State::StartTag;
            attributes_ = 0;
        } else {
            state_ = State::Text; // an end tag, or no markup at all
        }
        break;
    case State::StartTag:
        if (c == '"' || c == '\'') {
            quote_ = c;
            state_ = State::Quoted;
        } else if (c == '=' && ++attributes_ > limit_) {
            refused_ = true;
        } else if (c == '>') {
            state_ = State::Text;
        }
        break;
    case State::Quoted:
        // attributes_ is left alone, so counting resumes in the same tag.
        if (c == quote_)
            state_ = State::StartTag;
        break;
    case State::Bang:
        state_ = c == '-' ? State::BangDash : c == '[' ? State::CData : State::Declaration;
        run_ = 0;
        break;
    case State::BangDash:
        state_ = c == '-' ? State::Comment : State::Declaration;
        break;
    case State::Comment:
    case State::CData: {
        const char repeated = state_ == State::Comment ? '-' : ']';
        // run_ is tested before it is updated: at the '>' of "-->" it is 2. A longer run such as
        // "--->" also ends the comment.
        if (c == '>' && run_ >= 2)
            state_ = State::Text;
        run_ = c == repeated ? run_ + 1 : 0;
        break;
    }
    case State::Instruction:
        if (c == '>' && run_ > 0)
            state_ = State::Text;
        run_ = c == '?' ? 1 : 0;
        break;
    case State::Declaration:
        // Entity values may hold markup: a start tag in one is counted as one in the text.
        if (c == '<')
            state_ = State::Open;
        else if (c == '>')
            state_ = State::Text;
        break;
    }
}

std::optional<ParseFailure> AttributeCounter::failure() const {
    if (!refused_)
        return std::nullopt;
    // No line or column is tracked here, hence the zeros.
    return ParseFailure{
        ParseFailure::Kind::LimitExceeded,
        "an element with more than " + std::to_string(limit_) + " attributes (namespace declarations included)", 0, 0};
}

} // namespace quintarel::xml::detail
