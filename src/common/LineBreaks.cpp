/*
 * Normalises line breaks on the way into another stream buffer. Neither class here sets up a put
 * area, so single characters reach overflow and longer pieces reach xsputn. The two share
 * afterCr_, which remembers that the last character was a CR whose CR LF is already written.
 * WithCrLf chains both classes to convert a string in memory.
 */
#include "common/LineBreaks.h"

namespace quintarel {

CrLfStreamBuffer::int_type CrLfStreamBuffer::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof()))
        return traits_type::not_eof(c);
    const char ch = traits_type::to_char_type(c);
    bool ok = true;
    if (ch == '\r') {
        ok = target_->sputn("\r\n", 2) == 2;
        afterCr_ = true;
        return ok ? c : traits_type::eof();
    }
    if (ch == '\n') {
        // The LF of a CR LF pair adds nothing, even when the two come in separate calls: "a\r" and
        // then "\nb" give "a\r\nb".
        if (!afterCr_)
            ok = target_->sputn("\r\n", 2) == 2;
    } else {
        ok = !traits_type::eq_int_type(target_->sputc(ch), traits_type::eof());
    }
    afterCr_ = false;
    return ok ? c : traits_type::eof();
}

std::streamsize CrLfStreamBuffer::xsputn(const char* text, std::streamsize count) {
    std::streamsize done = 0;
    while (done < count) {
        // Runs without line breaks go through in one piece.
        std::streamsize run = done;
        while (run < count && text[run] != '\r' && text[run] != '\n')
            ++run;
        if (run > done) {
            if (target_->sputn(text + done, run - done) != run - done)
                return done;
            // Text now stands between an earlier CR and the next LF, so that LF is a break of its
            // own.
            afterCr_ = false;
            done = run;
        }
        if (done < count) {
            if (traits_type::eq_int_type(overflow(traits_type::to_int_type(text[done])), traits_type::eof()))
                return done;
            ++done;
        }
    }
    return done;
}

StringSink::int_type StringSink::overflow(int_type c) {
    if (!traits_type::eq_int_type(c, traits_type::eof()))
        text_.push_back(traits_type::to_char_type(c));
    return traits_type::not_eof(c);
}

std::streamsize StringSink::xsputn(const char* data, std::streamsize count) {
    text_.append(data, static_cast<std::size_t>(count));
    return count;
}

std::string WithCrLf(std::string_view text) {
    std::string normalised;
    normalised.reserve(text.size() + text.size() / 16);
    StringSink sink(normalised);
    CrLfStreamBuffer lineBreaks(&sink);
    lineBreaks.sputn(text.data(), static_cast<std::streamsize>(text.size()));
    return normalised;
}

} // namespace quintarel
