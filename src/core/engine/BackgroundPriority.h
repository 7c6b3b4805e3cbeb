#pragma once

/// Lowers the calling thread to nice 10, so that transfers and clean-up never compete with
/// the window for the processor. Threads it starts afterwards inherit the lower priority.
void lowerThreadPriority();
