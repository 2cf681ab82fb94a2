#include "xml/XmlArena.h"

#include <libxml/xmlerror.h>
#include <libxml/xmlmemory.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace quintarel::xml::detail {
namespace {

// A block cut from an arena starts 8 bytes past a multiple of 16, after a word that holds its size
// (to grow it); the heap's start at multiples of 16, as malloc gives them. Freeing tells the two
// apart by the address alone, so the heap's blocks carry nothing extra, and blocks the library took
// before its allocations came here are freed as before. The library needs no more than 8-byte
// alignment.
constexpr std::uintptr_t kAlignment = 16;
constexpr std::uintptr_t kArenaOffset = 8;

thread_local DocumentArena* active = nullptr;

std::size_t RoundUp(std::size_t bytes) {
    return (bytes + kAlignment - 1) & ~(kAlignment - 1);
}

bool IsArenaBlock(const void* block) {
    return (reinterpret_cast<std::uintptr_t>(block) & (kAlignment - 1)) == kArenaOffset;
}

std::size_t& SizeOf(void* arenaBlock) {
    return *(static_cast<std::size_t*>(arenaBlock) - 1);
}

// A heap block, moved to a multiple of 16 in the unusual case that the allocator gave less.
void* OnHeap(void* block, std::size_t size) {
    if (block == nullptr || !IsArenaBlock(block))
        return block;
    void* aligned = std::aligned_alloc(kAlignment, RoundUp(size));
    if (aligned != nullptr)
        std::memcpy(aligned, block, size);
    std::free(block);
    return aligned;
}

void* Allocate(std::size_t size) {
    if (active != nullptr && size <= DocumentArena::kLargestBlock)
        if (void* place = active->cut(RoundUp(kArenaOffset + size))) {
            void* block = static_cast<std::byte*>(place) + kArenaOffset;
            SizeOf(block) = size;
            return block;
        }
    return OnHeap(std::malloc(size), size);
}

void Free(void* block) {
    if (block != nullptr && !IsArenaBlock(block))
        std::free(block);
}

void* Reallocate(void* block, std::size_t size) {
    if (block == nullptr)
        return Allocate(size);
    if (!IsArenaBlock(block))
        return OnHeap(std::realloc(block, size), size);
    if (active != nullptr && size <= DocumentArena::kLargestBlock &&
        active->growLast(static_cast<std::byte*>(block) - kArenaOffset, RoundUp(kArenaOffset + size))) {
        SizeOf(block) = size;
        return block;
    }
    void* moved = Allocate(size);
    if (moved != nullptr)
        std::memcpy(moved, block, std::min(SizeOf(block), size));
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

    // Aligned as the blocks cut from it must be for the heap's blocks to be told from them.
    static Chunk* NewChunk() { return static_cast<Chunk*>(std::aligned_alloc(kAlignment, kChunkBytes)); }

    Chunk* take() {
        if (first_ == nullptr)
            return NewChunk();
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

DocumentArena::Use::Use(DocumentArena& arena) : previous_(std::exchange(active, &arena)) {}

DocumentArena::Use::~Use() {
    // The library keeps a copy of the last error per thread, with texts it allocated: they must
    // not stay behind in this arena.
    xmlResetLastError();
    active = previous_;
}

void* DocumentArena::cut(std::size_t bytes) {
    if (bytes > static_cast<std::size_t>(end_ - next_)) {
        Chunk* chunk = SpareChunks::closed ? SpareChunks::NewChunk() : spareChunks_.take();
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

bool DocumentArena::growLast(void* block, std::size_t bytes) {
    if (block != last_ || bytes > static_cast<std::size_t>(end_ - static_cast<std::byte*>(block)))
        return false;
    next_ = static_cast<std::byte*>(block) + bytes;
    return true;
}

} // namespace quintarel::xml::detail
