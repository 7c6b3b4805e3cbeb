#pragma once

/// The process's heap on transparent huge pages. Every page a process touches for the first time
/// costs a fault, and starting the window touches some thousands of them on the main thread
/// (its objects, texts and the frame's pixels); in 2 MiB pages that is a few hundred faults.
namespace HugePageHeap {

/// Sets the allocator up so that the main thread's heap grows in large steps on huge pages, and
/// buffers of up to a few megabytes come from that heap instead of mappings of their own.
/// Call first in main(), before any thread starts. Where the system gives no huge pages the
/// heap stays as it was.
void reserve();

/// Faults the next few megabytes of the heap's unused end in on a thread of its own, so that the
/// main thread's next allocations find their pages ready. On this kind of machine a huge page's
/// first touch clears 2 MiB and takes milliseconds, which the main thread otherwise pays in the
/// middle of a frame. Call once the window is up: before that, the thread would compete with the
/// start.
void touchAhead();

} // namespace HugePageHeap
