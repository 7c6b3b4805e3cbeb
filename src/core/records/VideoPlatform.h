#pragma once

#include "records/RawValue.h"

#include <array>
#include <optional>

class QUrl;

/// The site a video comes from; its raw value is also the name shown to the user.
class VideoPlatform : public RawValueEnum<VideoPlatform>
{
public:
    enum Value { youtube, facebook, tiktok, instagram, generic };

    static constexpr RawValue::Table<Value, 5> rawValues{{
        {youtube, u"YouTube"},
        {facebook, u"Facebook"},
        {tiktok, u"TikTok"},
        {instagram, u"Instagram"},
        {generic, u"Video"},
    }};

    constexpr VideoPlatform(Value value) noexcept
        : m_value(value)
    {
    }
    constexpr operator Value() const noexcept { return m_value; }

    static const std::array<VideoPlatform, 5> allCases;

    /// The supported site that `url` belongs to, judged from its scheme, user info and host
    /// alone; none for any other link. Never `generic`.
    [[nodiscard]] static std::optional<VideoPlatform> detect(const QUrl &url);

private:
    Value m_value;
};
