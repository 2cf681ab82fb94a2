#pragma once

#include <streambuf>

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

} // namespace quintarel
