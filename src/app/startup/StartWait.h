#pragma once

#include "SingleInstance.h"

#include <chrono>

/// A start's claim on the data folder, seen by the user: when the running copy has not
/// answered within `noticeAfter`, a window says so while the start goes on waiting; quitting
/// that window ends the wait as `busy`. Needs the application object.
namespace StartWait {

inline constexpr std::chrono::milliseconds noticeAfter = std::chrono::seconds(3);

[[nodiscard]] SingleInstance::Claim claim(SingleInstance &instance,
                                          std::chrono::milliseconds patience = SingleInstance::defaultPatience,
                                          std::chrono::milliseconds notice = noticeAfter);

} // namespace StartWait
