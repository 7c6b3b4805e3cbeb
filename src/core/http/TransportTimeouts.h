#pragma once

#include <chrono>

/// The time limits of every HTTP request.
struct TransportTimeouts
{
    /// Until the connection to the server stands.
    std::chrono::seconds connect{30};
    /// Without a single byte arriving.
    std::chrono::seconds idle{30};
    /// The whole request, body included.
    std::chrono::seconds request{604'800};

    /// The limits that requests starting now use.
    [[nodiscard]] static TransportTimeouts current();
    /// Lets a test shorten the limits to watch them expire; the application keeps the defaults.
    static void setForTesting(const TransportTimeouts &timeouts);
};
