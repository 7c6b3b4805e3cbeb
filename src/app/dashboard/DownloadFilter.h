#pragma once

#include "records/DownloadItem.h"
#include "records/RawValue.h"

#include <QString>

#include <array>

/// A sidebar filter of the library: which statuses it shows, its title and its symbol. Its raw
/// value ("paused") is how a view names it; a title is no raw value.
class DownloadFilter : public RawValueEnum<DownloadFilter>
{
public:
    enum Value { all, active, queued, completed, paused, failed };

    /// In the sidebar's order.
    static constexpr RawValue::Table<Value, 6> rawValues{{
        {all, u"all"},
        {active, u"active"},
        {queued, u"queued"},
        {completed, u"completed"},
        {paused, u"paused"},
        {failed, u"failed"},
    }};

    constexpr DownloadFilter(Value value) noexcept
        : m_value(value)
    {
    }
    constexpr operator Value() const noexcept { return m_value; }

    static const std::array<DownloadFilter, 6> allCases;

    [[nodiscard]] QString title() const;
    /// The sidebar's symbol name.
    [[nodiscard]] QString symbol() const;
    [[nodiscard]] bool includes(const DownloadItem &item) const { return includes(item.status); }
    [[nodiscard]] bool includes(DownloadStatus status) const;

private:
    Value m_value;
};
