#pragma once

#include <QStringView>

#include <array>
#include <cstddef>
#include <optional>

namespace RawValue {

/// The case among `cases` whose raw value is exactly `text`, letter case included.
template <typename Enum, std::size_t count>
[[nodiscard]] std::optional<Enum> find(const std::array<Enum, count> &cases, QStringView text)
{
    for (const Enum candidate : cases) {
        if (candidate.rawValue() == text)
            return candidate;
    }
    return std::nullopt;
}

} // namespace RawValue
