#include "records/HeapReserve.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <mutex>

#include <sys/mman.h>

namespace {

constexpr std::size_t hugePage = 2 * 1024 * 1024;
/// glibc maps a block of more than 32 MiB of its own whatever it has seen; a reserve stays well below.
constexpr std::size_t largestReserve = 16 * 1024 * 1024;
/// Room for the allocator's own bookkeeping between the held lead and the next block.
constexpr std::size_t bookkeeping = 2 * sizeof(std::max_align_t);

/// Lets blocks of up to `bytes` come from the heaps. glibc maps larger blocks than a threshold of their own
/// (128 KiB at first), and raises the threshold to the size of such a block when it is freed; it then keeps
/// free memory at a heap's top up to twice that before it hands any back.
void admitBlocksOf(std::size_t bytes)
{
    static std::mutex mutex;
    static std::size_t admitted = 0;
    const std::lock_guard lock(mutex);
    if (bytes <= admitted)
        return;
    // Volatile: a block freed unused would otherwise be left out by the compiler, and the point with it.
    void *volatile mapped = std::malloc(bytes + hugePage);
    std::free(mapped);
    admitted = bytes;
}

} // namespace

HeapReserve::HeapReserve(std::size_t bytes)
{
    // Less than a huge page's worth is not worth a reserve.
    if (bytes < hugePage)
        return;
    // Whole huge pages, and one more for the part before the first of them.
    bytes = std::min((bytes + hugePage - 1) / hugePage * hugePage + hugePage, largestReserve);
    admitBlocksOf(bytes);
    void *block = std::malloc(bytes);
    if (block == nullptr)
        return;
    const auto begin = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t first = (begin + hugePage - 1) / hugePage * hugePage;
    const std::uintptr_t last = (begin + bytes) / hugePage * hugePage;
    if (first < last)
        ::madvise(reinterpret_cast<void *>(first), last - first, MADV_HUGEPAGE);
    std::free(block);
    if (first - begin > bookkeeping)
        m_lead = std::malloc(first - begin - bookkeeping);
}

HeapReserve::~HeapReserve()
{
    std::free(m_lead);
}
