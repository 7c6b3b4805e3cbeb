#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <optional>

/// What a video download produces. The raw value is also the finished file's extension.
class VideoOutput
{
public:
    enum Value { mp4, m4a };

    constexpr VideoOutput(Value value) noexcept : m_value(value) {}
    constexpr operator Value() const noexcept { return m_value; }

    static const std::array<VideoOutput, 2> allCases;

    [[nodiscard]] static std::optional<VideoOutput> fromRawValue(QStringView text);
    [[nodiscard]] QString rawValue() const;
    [[nodiscard]] QString title() const;
    /// The value is its own identity.
    [[nodiscard]] constexpr VideoOutput id() const noexcept { return *this; }

private:
    Value m_value;
};
