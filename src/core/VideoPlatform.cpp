/*
 * Maps each of the five video platforms to its display text, with "Video" for the generic one.
 * fromRawValue looks text up among allCases through RawValue::find.
 */
#include "VideoPlatform.h"

#include "RawValue.h"

const std::array<VideoPlatform, 5> VideoPlatform::allCases{youtube, facebook, tiktok, instagram, generic};

std::optional<VideoPlatform> VideoPlatform::fromRawValue(QStringView text)
{
    return RawValue::find(allCases, text);
}

QString VideoPlatform::rawValue() const
{
    switch (m_value) {
    case youtube:
        return QStringLiteral("YouTube");
    case facebook:
        return QStringLiteral("Facebook");
    case tiktok:
        return QStringLiteral("TikTok");
    case instagram:
        return QStringLiteral("Instagram");
    case generic:
        return QStringLiteral("Video");
    }
    // Every enumerator returns above, so this point is reached only with a value outside them.
    Q_UNREACHABLE();
}
