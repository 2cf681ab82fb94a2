#pragma once

#include <filesystem>
#include <string>
#include <sys/types.h>

namespace quintarel {

// Marks a file of ours to be removed should the process end before its owner removes or keeps it:
// by SIGINT, SIGTERM or SIGHUP once RemoveMarkedFilesOnEndingSignals() ran, or through exit(). The
// mark goes with this object; the file itself is the owner's to remove. Up to 32 files are marked
// at once: more go unmarked.
class MarkedForRemoval {
public:
    MarkedForRemoval() = default; // marks nothing
    explicit MarkedForRemoval(const std::filesystem::path& path);
    ~MarkedForRemoval();
    MarkedForRemoval(MarkedForRemoval&& other) noexcept;
    MarkedForRemoval& operator=(MarkedForRemoval&& other) noexcept;
    MarkedForRemoval(const MarkedForRemoval&) = delete;
    MarkedForRemoval& operator=(const MarkedForRemoval&) = delete;

private:
    int slot_ = -1;
};

// Creates a new file named `stem` and a random suffix, open for writing with `mode`, and marks it
// before it exists, so that no ending signal, on whichever thread it lands, can leave it behind
// (the suffix's 64 random bits make a name already taken, and so marked for a moment, a
// theoretical case). The descriptor, with the file's path in `made` and its mark in `mark`; or -1
// with errno set and nothing marked.
int CreateMarkedFile(const std::string& stem, mode_t mode, std::filesystem::path& made, MarkedForRemoval& mark);

// Removes the marked files when SIGINT, SIGTERM or SIGHUP arrives, then lets the signal end the
// process as it would have; a signal that is ignored stays ignored. Call once, at start.
void RemoveMarkedFilesOnEndingSignals();

} // namespace quintarel
