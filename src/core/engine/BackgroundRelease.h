#pragma once

#include "engine/BackgroundPriority.h"

#include <memory>
#include <system_error>
#include <thread>
#include <tuple>
#include <type_traits>
#include <utility>

/// Destroys `values` on a short-lived thread of its own at the background priority, and returns at once.
///
/// Freeing a large library allocation by allocation takes a noticeable time, and the thread that lets go
/// of it is usually on its way to quit: the window's, or a tool's about to exit. Nothing waits for the
/// freeing; a process that ends meanwhile drops the rest with its memory. Only for values whose
/// destruction has no effect outside the process.
template <typename... Values>
void releaseInBackground(Values &&...values)
{
    auto held = std::make_unique<std::tuple<std::decay_t<Values>...>>(std::forward<Values>(values)...);
    try {
        std::thread([held = std::move(held)]() mutable {
            lowerThreadPriority();
            held.reset();
        }).detach();
    } catch (const std::system_error &) {
        // No thread to be had: the values go with the lambda, here and now.
    }
}
