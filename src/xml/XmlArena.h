#pragma once

// Internal to the XML service layer: where the library's memory comes from.

#include <cstddef>

namespace quintarel::xml::detail {

// Sends every allocation of the library through functions that cut it from the thread's active
// arena, if any, and from the heap otherwise. Called once, at start-up (EnsureLibraryReady does).
void RouteLibraryAllocations();

// Memory for the tree of one small document. A parse builds it from many thousands of small blocks
// and freeing them one by one costs about as much as the parse; while a Use is active on a thread,
// the library's blocks there are cut from a few large chunks instead, and all given back at once
// with the arena. Freeing a block of it does nothing, so the arena must outlive every block cut
// from it: the document, and the parser context and dictionary that built it. A block grown once
// its arena is no longer active moves to the heap.
class DocumentArena {
public:
    DocumentArena() = default;
    ~DocumentArena();
    DocumentArena(const DocumentArena&) = delete;
    DocumentArena& operator=(const DocumentArena&) = delete;

    // Makes the arena take the library's allocations on this thread while the Use lives.
    class Use {
    public:
        explicit Use(DocumentArena& arena);
        ~Use();
        Use(const Use&) = delete;
        Use& operator=(const Use&) = delete;

    private:
        DocumentArena* previous_;
    };

    // Blocks larger than this are the heap's, which grows them without copying and frees them.
    static constexpr std::size_t kLargestBlock = 8 << 10;

    // A block of `bytes` (a multiple of 16, at most a word more than kLargestBlock) aligned to 16,
    // or null when no chunk can be had.
    void* cut(std::size_t bytes);
    // Whether the last block cut could grow to `bytes` where it is.
    bool growLast(void* block, std::size_t bytes);

private:
    struct Chunk;
    // Chunks all have one size, so that a thread can keep the chunks of arenas let go for the next
    // ones: taking fresh memory from the system costs a page fault every few kilobytes.
    static constexpr std::size_t kChunkBytes = 64 << 10;
    class SpareChunks;
    static thread_local SpareChunks spareChunks_;

    Chunk* chunks_ = nullptr;
    std::byte* next_ = nullptr;
    std::byte* end_ = nullptr;
    void* last_ = nullptr;
};

} // namespace quintarel::xml::detail
