#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quintarel {

// Names sorted in the program's text order, each once without regard to ASCII case; the spelling
// added first is the one kept.
class NameList {
public:
    // Adds the name unless a spelling of it is present; returns whether it was added.
    bool add(std::string_view name);
    void clear() { names_.clear(); }
    const std::vector<std::string>& names() const { return names_; }

private:
    std::vector<std::string> names_;
};

} // namespace quintarel
