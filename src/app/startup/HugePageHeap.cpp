#include "HugePageHeap.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace {

// What the window's start allocates on the main thread, with room to spare: the heap is reserved
// (not touched) in one step of this size, and memory comes in only as it is used.
constexpr int reservedBytes = 32 << 20;
// Larger buffers than the window's frame (3.3 MB at 1120 by 740) are rare; below this size they
// come from the heap, where they reuse freed memory instead of mapping fresh pages each time.
constexpr int mappedFrom = 16 << 20;
constexpr std::uintptr_t pageBytes = 4096;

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

} // namespace HugePageHeap
