#pragma once

/// Lowers the calling thread ten steps below the window's thread (to nice 19 at most), so that
/// transfers and clean-up never compete with the window for the processor. Threads it starts
/// afterwards inherit the lower priority.
void lowerThreadPriority();
