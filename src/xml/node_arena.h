#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <memory_resource>
#include <utility>
#include <vector>

namespace zv::xml {

/// The memory of one document's tree: bump allocation from large chunks with per-size free
/// lists, so that parsing costs no malloc per node, single frees are reused, and a whole tree
/// is dropped at once by Reset() without visiting it. Not thread-safe; alignment up to 16.
class NodeArena : public std::pmr::memory_resource {
public:
    /// An empty arena.
    NodeArena();
    /// Frees every chunk.
    ~NodeArena() override;
    NodeArena(const NodeArena&) = delete;
    NodeArena& operator=(const NodeArena&) = delete;

    /// Frees everything allocated so far; objects still living in it must not be touched again.
    void Reset();

private:
    struct LargeBlock;

    void* do_allocate(std::size_t bytes, std::size_t alignment) override;
    void do_deallocate(void* p, std::size_t bytes, std::size_t alignment) override;
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override;

    void* Bump(std::size_t bytes);

    static constexpr std::size_t kGranule = 16;
    static constexpr std::size_t kSmallLimit = 1024;
    static constexpr std::size_t kClasses = kSmallLimit / kGranule;

    std::array<void*, kClasses> freeLists_{};
    std::vector<std::pair<std::unique_ptr<std::byte[]>, std::size_t>> chunks_;
    std::byte* cursor_ = nullptr;
    std::byte* chunkEnd_ = nullptr;
    std::size_t nextChunkSize_;
    LargeBlock* large_ = nullptr;
};

}  // namespace zv::xml
