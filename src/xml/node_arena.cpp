/*
 * Serves small requests, rounded up to 16-byte classes, from per-class free lists or by bumping a
 * cursor through growing chunks, and serves larger ones as separately allocated blocks whose
 * header links them in a list. Freed small blocks are threaded onto their class's list through
 * their first word; freed large blocks are unlinked and returned to the heap. Reset drops every
 * chunk, large block and free list at once.
 */
#include "xml/node_arena.h"

#include <algorithm>
#include <new>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZV_XML_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define ZV_XML_ASAN 1
#endif

#ifdef ZV_XML_ASAN
#include <sanitizer/asan_interface.h>
// Freed and not yet handed-out arena memory is poisoned so that the sanitizers still see
// use-after-free and overflows inside a document.
#define ZV_XML_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define ZV_XML_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define ZV_XML_POISON(p, n) ((void)(p), (void)(n))
#define ZV_XML_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace zv::xml {
namespace {

// Chunk sizes double from 64 KiB up to 4 MiB: 64, 128, 256 KiB and so on.
constexpr std::size_t kFirstChunk = std::size_t{64} << 10;
constexpr std::size_t kLargestChunk = std::size_t{4} << 20;

}  // namespace

// A block above the small limit, allocated on its own and linked for Reset.
struct alignas(16) NodeArena::LargeBlock {
    LargeBlock* prev;
    LargeBlock* next;
    std::size_t bytes;
};

NodeArena::NodeArena() : nextChunkSize_(kFirstChunk) {}

NodeArena::~NodeArena() {
    Reset();
}

void NodeArena::Reset() {
    for (auto& [chunk, size] : chunks_) {
        ZV_XML_UNPOISON(chunk.get(), size);
    }
    chunks_.clear();
    while (large_ != nullptr) {
        LargeBlock* next = large_->next;
        ::operator delete(large_);
        large_ = next;
    }
    // The free lists point into the chunks just freed, so they must be emptied along with them.
    freeLists_.fill(nullptr);
    cursor_ = chunkEnd_ = nullptr;
    nextChunkSize_ = kFirstChunk;
}

void* NodeArena::Bump(std::size_t bytes) {
    // The remainder of the old chunk is abandoned; any chunk holds at least 64 KiB, more than the
    // largest small request of 1024 bytes.
    if (static_cast<std::size_t>(chunkEnd_ - cursor_) < bytes) {
        std::size_t size = nextChunkSize_;
        nextChunkSize_ = std::min(nextChunkSize_ * 2, kLargestChunk);
        chunks_.emplace_back(std::make_unique_for_overwrite<std::byte[]>(size), size);
        cursor_ = chunks_.back().first.get();
        chunkEnd_ = cursor_ + size;
        ZV_XML_POISON(cursor_, size);
    }
    void* p = cursor_;
    cursor_ += bytes;
    return p;
}

void* NodeArena::do_allocate(std::size_t bytes, std::size_t alignment) {
    if (alignment > kGranule) {
        throw std::bad_alloc();
    }
    if (bytes == 0) {
        bytes = 1;
    }
    if (bytes > kSmallLimit) {
        auto* block = static_cast<LargeBlock*>(::operator new(sizeof(LargeBlock) + bytes));
        block->prev = nullptr;
        block->next = large_;
        block->bytes = bytes;
        if (large_ != nullptr) {
            large_->prev = block;
        }
        large_ = block;
        // The caller's memory starts right after the header; do_deallocate steps back one header
        // to find it.
        return block + 1;
    }
    // Example: 40 bytes give index 2 and 48 bytes; 1024 bytes give the last class, 63.
    std::size_t index = (bytes - 1) / kGranule;
    std::size_t rounded = (index + 1) * kGranule;
    void* p = freeLists_[index];
    if (p != nullptr) {
        ZV_XML_UNPOISON(p, rounded);
        freeLists_[index] = *static_cast<void**>(p);
    } else {
        p = Bump(rounded);
        ZV_XML_UNPOISON(p, rounded);
    }
    return p;
}

void NodeArena::do_deallocate(void* p, std::size_t bytes, std::size_t /*alignment*/) {
    if (bytes == 0) {
        bytes = 1;
    }
    if (bytes > kSmallLimit) {
        LargeBlock* block = static_cast<LargeBlock*>(p) - 1;
        (block->prev != nullptr ? block->prev->next : large_) = block->next;
        if (block->next != nullptr) {
            block->next->prev = block->prev;
        }
        ::operator delete(block);
        return;
    }
    // Relies on the same byte count as at allocation, so the block goes back to the class it came
    // from.
    std::size_t index = (bytes - 1) / kGranule;
    *static_cast<void**>(p) = freeLists_[index];
    freeLists_[index] = p;
    ZV_XML_POISON(p, (index + 1) * kGranule);
}

bool NodeArena::do_is_equal(const std::pmr::memory_resource& other) const noexcept {
    return this == &other;
}

}  // namespace zv::xml
