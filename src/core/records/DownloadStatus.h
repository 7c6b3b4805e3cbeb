#pragma once

#include "records/RawValue.h"

#include <QString>

#include <array>

/// Where a download stands. Its raw value is the text saved in the snapshot.
class DownloadStatus : public RawValueEnum<DownloadStatus>
{
public:
    enum Value { queued, connecting, downloading, assembling, paused, completed, failed };

    static constexpr RawValue::Table<Value, 7> rawValues{{
        {queued, u"queued"},
        {connecting, u"connecting"},
        {downloading, u"downloading"},
        {assembling, u"assembling"},
        {paused, u"paused"},
        {completed, u"completed"},
        {failed, u"failed"},
    }};

    constexpr DownloadStatus(Value value) noexcept
        : m_value(value)
    {
    }
    constexpr operator Value() const noexcept { return m_value; }

    static const std::array<DownloadStatus, 7> allCases;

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
