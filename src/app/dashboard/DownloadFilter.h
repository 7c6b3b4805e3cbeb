#pragma once

#include "records/DownloadItem.h"

#include <QString>
#include <QStringView>

#include <array>
#include <optional>

/// A sidebar filter of the library: which statuses it shows, its title and its symbol.
class DownloadFilter
{
public:
    enum Value { all, active, queued, completed, paused, failed };

    constexpr DownloadFilter(Value value) noexcept : m_value(value) {}
    constexpr operator Value() const noexcept { return m_value; }

    /// In the sidebar's order.
    static const std::array<DownloadFilter, 6> allCases;

    /// Exactly a raw value ("paused"); none for any other text, titles included.
    [[nodiscard]] static std::optional<DownloadFilter> fromRawValue(QStringView text);

    [[nodiscard]] QString rawValue() const;
    [[nodiscard]] QString title() const;
    /// The sidebar's symbol name.
    [[nodiscard]] QString symbol() const;
    [[nodiscard]] bool includes(const DownloadItem &item) const { return includes(item.status); }
    [[nodiscard]] bool includes(DownloadStatus status) const;

private:
    Value m_value;
};
