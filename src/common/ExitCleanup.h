#pragma once

#include <filesystem>

namespace quintarel {

// Marks a file of ours to be removed should the process end before its owner removes or keeps it:
// by SIGINT, SIGTERM or SIGHUP once RemoveMarkedFilesOnEndingSignals() ran, or through exit(). The
// mark goes with this object; the file itself is the owner's to remove. Up to 32 files are marked
// at once: more go unmarked.
class MarkedForRemoval {
public:
    explicit MarkedForRemoval(const std::filesystem::path& path);
    ~MarkedForRemoval();
    MarkedForRemoval(MarkedForRemoval&& other) noexcept;
    MarkedForRemoval& operator=(MarkedForRemoval&& other) noexcept;
    MarkedForRemoval(const MarkedForRemoval&) = delete;
    MarkedForRemoval& operator=(const MarkedForRemoval&) = delete;

private:
    int slot_;
};

// Removes the marked files when SIGINT, SIGTERM or SIGHUP arrives, then lets the signal end the
// process as it would have; a signal that is ignored stays ignored. Call once, at start.
void RemoveMarkedFilesOnEndingSignals();

} // namespace quintarel
