#pragma once

#include <cstddef>

/// Readies the calling thread's heap for about `bytes` of small allocations that follow at once, so that they
/// land on huge pages where the system hands them out on request.
///
/// A large library's decode touches some 12 MB of fresh memory, and on a virtual machine each 4 KiB page of
/// it costs a slow fault; a 2 MiB page costs one. The allocator carves a thread's small blocks one after the
/// other from the top of its heap, but grows that heap a page at a time, so no whole 2 MiB page is ever there
/// to ask for. The reserve takes the memory from the heap as one block, asks for huge pages for the whole
/// 2 MiB pages inside it and gives it back at once: the allocations that follow are carved from it. The part
/// before its first whole 2 MiB page stays taken until the reserve ends, so that they start on that page.
/// Only a hint: where the system or the allocator does otherwise, nothing changes but the time.
class HeapReserve
{
public:
    explicit HeapReserve(std::size_t bytes);
    ~HeapReserve();

    HeapReserve(const HeapReserve &) = delete;
    HeapReserve &operator=(const HeapReserve &) = delete;

private:
    void *m_lead = nullptr;
};
