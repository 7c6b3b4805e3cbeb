#include "HugePageHeap.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <thread>

namespace {

// What the window's start allocates on the main thread, with room to spare: the heap is reserved
// (not touched) in one step of this size, and memory comes in only as it is used.
constexpr int reservedBytes = 32 << 20;
// Larger buffers than the window's frame (3.3 MB at 1120 by 740) are rare; below this size they
// come from the heap, where they reuse freed memory instead of mapping fresh pages each time.
constexpr int mappedFrom = 16 << 20;
constexpr std::uintptr_t pageBytes = 4096;
constexpr std::uintptr_t hugePageBytes = 2 << 20;
// A burst of work after the window is up (rows for several new downloads and their connection
// grids) grows the heap by a few megabytes.
constexpr std::uintptr_t touchedAheadBytes = 8 << 20;

char *heapEnd()
{
    return static_cast<char *>(sbrk(0));
}

} // namespace

namespace HugePageHeap {

void reserve()
{
    mallopt(M_MMAP_THRESHOLD, mappedFrom);
    mallopt(M_TOP_PAD, reservedBytes);
    // Freed memory at the heap's end stays for the next allocation rather than going back.
    mallopt(M_TRIM_THRESHOLD, reservedBytes + mappedFrom);
    char *const start = heapEnd();
    // One allocation larger than the heap's free end makes it grow by the whole reserve.
    void *volatile growth = std::malloc(1 << 20);
    std::free(growth);
    char *const end = heapEnd();
    auto *const from =
        reinterpret_cast<char *>((reinterpret_cast<std::uintptr_t>(start) + pageBytes - 1) & ~(pageBytes - 1));
    if (end > from)
        madvise(from, std::size_t(end - from), MADV_HUGEPAGE);
}

void touchAhead()
{
    // The allocator carves new memory from the start of the heap's free end upward.
    const auto end = reinterpret_cast<std::uintptr_t>(heapEnd());
    const auto from = (end - mallinfo2().keepcost) & ~(pageBytes - 1);
    const std::uintptr_t until = std::min(end, from + touchedAheadBytes);
    std::thread([from, until] {
        // One huge page per call, so that the main thread's own calls on the memory map wait
        // for one page at most.
        for (std::uintptr_t at = from; at < until;) {
            const std::uintptr_t next = std::min(until, (at + hugePageBytes) & ~(hugePageBytes - 1));
            madvise(reinterpret_cast<void *>(at), next - at, MADV_POPULATE_WRITE);
            at = next;
        }
    }).detach();
}

} // namespace HugePageHeap
