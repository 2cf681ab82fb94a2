#pragma once

#include <streambuf>
#include <string>
#include <string_view>

namespace quintarel {

// Passes text on to another stream buffer with every line break (CR LF, lone CR, lone LF) written
// as CR LF.
class CrLfStreamBuffer : public std::streambuf {
public:
    explicit CrLfStreamBuffer(std::streambuf* target) : target_(target) {}

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* text, std::streamsize count) override;
    int sync() override { return target_->pubsync(); }

private:
    std::streambuf* target_;
    bool afterCr_ = false;
};

// A stream buffer that appends to a string.
class StringSink : public std::streambuf {
public:
    explicit StringSink(std::string& text) : text_(text) {}

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* data, std::streamsize count) override;

private:
    std::string& text_;
};

// The text with every line break (CR LF, lone CR, lone LF) as CR LF.
std::string WithCrLf(std::string_view text);

} // namespace quintarel
