#pragma once

#include <optional>

/// The `Error` that `action` throws, or none when it returns. Any other exception passes on.
template <typename Error, typename Action>
[[nodiscard]] std::optional<Error> thrown(Action &&action)
{
    try {
        action();
    } catch (const Error &error) {
        return error;
    }
    return std::nullopt;
}
