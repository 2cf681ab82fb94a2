#pragma once

#include "common/Expected.h"

#include <filesystem>
#include <functional>
#include <ostream>

namespace quintarel {

// Writes the bytes `write` puts into the stream to `target`, so that a failed write never leaves half
// a file and never destroys the previous one, and the file stays what it was:
// - a missing or regular file is written to a temporary sibling that is renamed over it once every
//   byte is on disk, with the old file's mode and (where we may) owner;
// - a symbolic link is followed, through chains and relative targets, and its target written so;
//   a dangling link gets its target created;
// - a device, FIFO or a file reached through /proc (/dev/stdout, /dev/fd/N) is written straight
//   through, appending, as a shell's redirection would; a FIFO nobody reads is an error at once;
// - a regular file with more than one hard link, owned by another user, or in a folder we may not
//   write, is written in place, so that the links and the owner stay: the bytes wait in a temporary
//   file until `write` is done, and only a failure while they are copied over can leave it damaged;
// - a regular file whose mode bits deny us writing is an error. Root counts as the file's owner:
//   access() would let root write anything, but a file nobody may write was meant to stay as it is.
// A Write error carries the system's reason; the target is then untouched (but for in-place and
// straight-through writes) and no temporary file remains. An exception from `write` becomes an error.
Status WriteFileAtomically(const std::filesystem::path& target, const std::function<void(std::ostream&)>& write);

} // namespace quintarel
