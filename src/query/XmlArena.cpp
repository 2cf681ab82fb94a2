/*
 * Serves libxml2's allocations from chunks of the arena in use on the thread, or from the heap
 * when there is none or the block is large. A header before each block names its arena, so a block
 * can be freed or grown whichever arena is active by then. Freeing an arena's block does nothing:
 * its memory comes back when the arena is destroyed, which offers its chunks to a per-thread store
 * for later arenas. The routing must be set before the library allocates anything, as a block
 * without this header cannot be handled here.
 */
#include "query/XmlArena.h"

#include <libxml/xmlerror.h>
#include <libxml/xmlmemory.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace quintarel::xml::detail {
namespace {

// Before every block the library gets: its size, for growing it, and the arena it was cut from
// (none for the heap's).
struct alignas(16) BlockHeader {
    std::size_t size;
    DocumentArena* arena;
};
// The header fills exactly one alignment step, so the block after it is aligned as the header is.
static_assert(sizeof(BlockHeader) == 16);

constexpr std::size_t kAlignment = 16;

thread_local DocumentArena* active = nullptr;

std::size_t RoundUp(std::size_t bytes) {
    // A 5-byte block with its header is 21 bytes and takes 32; 32 stays 32.
    return (bytes + kAlignment - 1) & ~(kAlignment - 1);
}

BlockHeader* HeaderOf(void* block) {
    return static_cast<BlockHeader*>(block) - 1;
}

void* Allocate(std::size_t size) {
    if (size > DocumentArena::kLargestBlock) {
        // For a size near SIZE_MAX the sum below would wrap round and malloc would return far too
        // little.
        if (size > SIZE_MAX - sizeof(BlockHeader))
            return nullptr;
    } else if (active != nullptr) {
        // When the arena gets no new chunk, the heap is tried below, and the header then records
        // no arena.
        if (void* place = active->cut(RoundUp(sizeof(BlockHeader) + size)))
            return new (place) BlockHeader{size, active} + 1;
    }
    void* place = std::malloc(sizeof(BlockHeader) + size);
    return place != nullptr ? new (place) BlockHeader{size, nullptr} + 1 : nullptr;
}

void Free(void* block) {
    if (block != nullptr && HeaderOf(block)->arena == nullptr)
        std::free(HeaderOf(block));
}

void* Reallocate(void* block, std::size_t size) {
    if (block == nullptr)
        return Allocate(size);
    BlockHeader* header = HeaderOf(block);
    // A heap block stays on the heap even while an arena is active; realloc carries the header
    // along, so only the size needs setting.
    if (header->arena == nullptr) {
        if (size > SIZE_MAX - sizeof(BlockHeader))
            return nullptr;
        void* place = std::realloc(header, sizeof(BlockHeader) + size);
        if (place == nullptr)
            return nullptr;
        static_cast<BlockHeader*>(place)->size = size;
        return static_cast<BlockHeader*>(place) + 1;
    }
    // The newest block of the active arena is resized where it lies, which spares a copy. Other
    // blocks move, and their old bytes stay unused until their arena goes.
    if (header->arena == active && size <= DocumentArena::kLargestBlock &&
        active->growLast(header, RoundUp(sizeof(BlockHeader) + size))) {
        header->size = size;
        return block;
    }
    void* moved = Allocate(size);
    // The smaller size is copied, so that neither block is overrun when shrinking or growing. On
    // failure the old block stays valid, as with realloc.
    if (moved != nullptr)
        std::memcpy(moved, block, std::min(header->size, size));
    return moved;
}

char* Duplicate(const char* text) {
    const std::size_t bytes = std::strlen(text) + 1;
    auto* copy = static_cast<char*>(Allocate(bytes));
    if (copy != nullptr)
        std::memcpy(copy, text, bytes);
    return copy;
}

} // namespace

void RouteLibraryAllocations() {
    xmlMemSetup(Free, Allocate, Reallocate, Duplicate);
}

// The alignment pads the link to 16 bytes, so blocks cut after it keep the chunk's alignment.
struct alignas(16) DocumentArena::Chunk {
    Chunk* previous;
};

// The chunks a thread keeps for its next arenas, up to a few documents' worth.
class DocumentArena::SpareChunks {
public:
    SpareChunks() = default;
    SpareChunks(const SpareChunks&) = delete;
    SpareChunks& operator=(const SpareChunks&) = delete;
    ~SpareChunks() {
        closed = true;
        while (first_ != nullptr)
            std::free(std::exchange(first_, first_->previous));
    }

    Chunk* take() {
        if (first_ == nullptr)
            return static_cast<Chunk*>(std::malloc(kChunkBytes));
        --count_;
        return std::exchange(first_, first_->previous);
    }
    void giveBack(Chunk* chunk) {
        if (count_ >= kKept) {
            std::free(chunk);
            return;
        }
        chunk->previous = first_;
        first_ = chunk;
        ++count_;
    }

    // Set once the thread's chunks are gone: an arena let go later on the way out frees its own.
    static thread_local bool closed;

private:
    static constexpr std::size_t kKept = 64;
    Chunk* first_ = nullptr;
    std::size_t count_ = 0;
};

// A bool has no destructor, so this flag can still be read after the thread's spare chunks are
// destroyed.
thread_local bool DocumentArena::SpareChunks::closed = false;
thread_local DocumentArena::SpareChunks DocumentArena::spareChunks_;

DocumentArena::~DocumentArena() {
    while (chunks_ != nullptr) {
        Chunk* chunk = std::exchange(chunks_, chunks_->previous);
        if (SpareChunks::closed)
            std::free(chunk);
        else
            spareChunks_.giveBack(chunk);
    }
}

// Uses nest: each puts back the arena active before it, so they must end in reverse order, on the
// thread that began them.
DocumentArena::Use::Use(DocumentArena& arena) : previous_(std::exchange(active, &arena)) {}

DocumentArena::Use::~Use() {
    // The library keeps a copy of the last error per thread, with texts it allocated: they must
    // not stay behind in this arena.
    xmlResetLastError();
    active = previous_;
}

void* DocumentArena::cut(std::size_t bytes) {
    // `bytes` must fit into a fresh chunk after its link. What is left of the current chunk is
    // given up when it is too small.
    if (bytes > static_cast<std::size_t>(end_ - next_)) {
        Chunk* chunk = SpareChunks::closed ? static_cast<Chunk*>(std::malloc(kChunkBytes)) : spareChunks_.take();
        if (chunk == nullptr)
            return nullptr;
        chunk->previous = chunks_;
        chunks_ = chunk;
        next_ = reinterpret_cast<std::byte*>(chunk + 1);
        end_ = reinterpret_cast<std::byte*>(chunk) + kChunkBytes;
    }
    last_ = next_;
    next_ += bytes;
    return last_;
}

// `bytes` counts from the header on. A smaller count than before gives the block's tail back to
// the next cut.
bool DocumentArena::growLast(void* block, std::size_t bytes) {
    if (block != last_ || bytes > static_cast<std::size_t>(end_ - static_cast<std::byte*>(block)))
        return false;
    next_ = static_cast<std::byte*>(block) + bytes;
    return true;
}

} // namespace quintarel::xml::detail
