#include "records/VideoQuality.h"

VideoQuality VideoQuality::best()
{
    return {QStringLiteral("best"), QStringLiteral("Best available"), std::nullopt, std::nullopt};
}

QString VideoQuality::selector(VideoOutput output) const
{
    if (output == VideoOutput::m4a)
        return QStringLiteral("ba/b");
    QString filter;
    if (maxHeight)
        filter += QStringLiteral("[height<=%1]").arg(*maxHeight);
    if (maxWidth)
        filter += QStringLiteral("[width<=%1]").arg(*maxWidth);
    return QStringLiteral("bv*[ext=mp4]%1+ba[ext=m4a]/b[ext=mp4]%1/bv*%1+ba/b%1").arg(filter);
}
