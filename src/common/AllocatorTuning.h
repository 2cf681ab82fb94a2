#pragma once

namespace quintarel {

// Call once at start-up, before any document is loaded. A parsed document is millions of small
// blocks freed all at once; the allocator's fast bins then spend much of a run merging them again,
// so they are turned off. Large blocks stay on the heap too (see the definition).
void TuneAllocatorForDocuments();

} // namespace quintarel
