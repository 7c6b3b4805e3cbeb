#pragma once

#include <cstdio>
#include <cstdlib>

/// Ends the run as a finding when a property does not hold: libFuzzer keeps the input that broke it,
/// and a replay of the corpus fails.
inline void require(bool holds, const char *property)
{
    if (holds)
        return;
    std::fprintf(stderr, "property broken: %s\n", property);
    std::abort();
}
