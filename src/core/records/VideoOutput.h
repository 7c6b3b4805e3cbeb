#pragma once

#include "records/RawValue.h"

#include <QString>

#include <array>

/// What a video download produces. The raw value is also the finished file's extension.
class VideoOutput : public RawValueEnum<VideoOutput>
{
public:
    enum Value { mp4, m4a };

    static constexpr RawValue::Table<Value, 2> rawValues{{{mp4, u"mp4"}, {m4a, u"m4a"}}};

    constexpr VideoOutput(Value value) noexcept
        : m_value(value)
    {
    }
    constexpr operator Value() const noexcept { return m_value; }

    static const std::array<VideoOutput, 2> allCases;

    [[nodiscard]] QString title() const;
    /// The value is its own identity.
    [[nodiscard]] constexpr VideoOutput id() const noexcept { return *this; }

private:
    Value m_value;
};
