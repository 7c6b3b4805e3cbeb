#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <cstddef>
#include <optional>
#include <utility>

namespace RawValue {

/// An enumeration's cases in their order, each with its raw value: the text that is saved.
template <typename Value, std::size_t count>
using Table = std::array<std::pair<Value, QStringView>, count>;

template <typename Enum, typename Value, std::size_t count, std::size_t... at>
[[nodiscard]] std::array<Enum, count> cases(const Table<Value, count> &table, std::index_sequence<at...>)
{
    return {Enum(table[at].first)...};
}

/// The cases of `table` in its order.
template <typename Enum, typename Value, std::size_t count>
[[nodiscard]] std::array<Enum, count> cases(const Table<Value, count> &table)
{
    return cases<Enum>(table, std::make_index_sequence<count>());
}

} // namespace RawValue

/// The one way an enumeration maps to its raw values and back. `Enum` wraps a plain
/// `enum Value` and lists every case once, in `rawValues` (a RawValue::Table); the mapping
/// both ways is read from that table alone.
template <typename Enum>
class RawValueEnum
{
public:
    /// The case whose raw value is exactly `text`, letter case included; none for any other text.
    [[nodiscard]] static std::optional<Enum> fromRawValue(QStringView text)
    {
        for (const auto &[value, raw] : Enum::rawValues) {
            if (raw == text)
                return Enum(value);
        }
        return std::nullopt;
    }

    [[nodiscard]] QString rawValue() const
    {
        const typename Enum::Value value = static_cast<const Enum &>(*this);
        for (const auto &[candidate, raw] : Enum::rawValues) {
            if (candidate == value)
                return raw.toString();
        }
        Q_UNREACHABLE();
    }
};
