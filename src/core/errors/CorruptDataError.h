#pragma once

#include "errors/DescribedError.h"

/// Saved data that decodes but is not in a form this version understands.
class CorruptDataError : public DescribedError
{
public:
    CorruptDataError()
        : DescribedError(QStringLiteral("The data couldn't be read because it isn't in the correct format."))
    {
    }
};
