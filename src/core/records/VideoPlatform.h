#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <optional>

class QUrl;

/// The site a video comes from; its raw value is also the name shown to the user.
class VideoPlatform
{
public:
    enum Value { youtube, facebook, tiktok, instagram, generic };

    constexpr VideoPlatform(Value value) noexcept : m_value(value) {}
    constexpr operator Value() const noexcept { return m_value; }

    static const std::array<VideoPlatform, 5> allCases;

    [[nodiscard]] static std::optional<VideoPlatform> fromRawValue(QStringView text);
    [[nodiscard]] QString rawValue() const;

    /// The supported site that `url` belongs to, judged from its scheme, user info and host
    /// alone; none for any other link. Never `generic`.
    [[nodiscard]] static std::optional<VideoPlatform> detect(const QUrl &url);

private:
    Value m_value;
};
