#include "VideoQuality.h"

VideoQuality VideoQuality::best()
{
    // Leaving both limits empty puts no bound on height or width.
    return {QStringLiteral("best"), QStringLiteral("Best available"), std::nullopt, std::nullopt};
}
