#pragma once

#include <chrono>
#include <functional>

/// Runs the event loop until `condition` holds; false once `timeout` has passed. Tests wait on
/// conditions, never on time: the default deadline is generous enough for a loaded machine and
/// is reached only when the condition never comes.
[[nodiscard]] bool waitUntil(const std::function<bool()> &condition,
                             std::chrono::milliseconds timeout = std::chrono::minutes(3));
