#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <optional>

/// Where a download stands. Its raw value is the text saved in the snapshot.
class DownloadStatus
{
public:
    enum Value { queued, connecting, downloading, assembling, paused, completed, failed };

    constexpr DownloadStatus(Value value) noexcept : m_value(value) {}
    constexpr operator Value() const noexcept { return m_value; }

    static const std::array<DownloadStatus, 7> allCases;

    /// Exactly the seven raw values, letter case included; none for any other text.
    [[nodiscard]] static std::optional<DownloadStatus> fromRawValue(QStringView text);

    [[nodiscard]] QString rawValue() const;
    /// The raw value with its first letter in upper case.
    [[nodiscard]] QString title() const;
    /// Connecting, downloading and assembling hold a transfer slot.
    [[nodiscard]] constexpr bool isActive() const noexcept
    {
        return m_value == connecting || m_value == downloading || m_value == assembling;
    }

private:
    Value m_value;
};
