#pragma once

#include "errors/DescribedError.h"

/// Thrown when work stops because its caller cancelled it.
class CancellationError : public DescribedError
{
public:
    CancellationError()
        : DescribedError(QStringLiteral("The operation was cancelled."))
    {
    }
};
