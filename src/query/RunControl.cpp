/*
 * Ties reads to the run's byte counter by pointer, so the control must outlive them, and locks the
 * current path.
 */
#include "query/RunControl.h"

#include <utility>

namespace quintarel {

xml::ReadControl RunControl::readControl() {
    return {&bytesRead, stop_.get_token()};
}

std::string RunControl::currentSource() const {
    std::lock_guard lock(mutex_);
    return currentSource_;
}

void RunControl::setCurrentSource(std::string path) {
    std::lock_guard lock(mutex_);
    currentSource_ = std::move(path);
}

} // namespace quintarel
