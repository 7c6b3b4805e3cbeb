#pragma once

#include "errors/DescribedError.h"

/// A value that the saved form cannot hold, such as a number that is not finite.
class EncodingError : public DescribedError
{
public:
    EncodingError(const QString &member, const QString &problem)
        : DescribedError(QStringLiteral("The data couldn't be written because %1 %2.").arg(member, problem))
    {
    }
};
