/*
 * Counts the named steps in the order the environment lists them, and kills the process with
 * SIGKILL once the last one is reached. The code compiles only in builds that define
 * ORVELLA_CRASH_POINTS.
 */
#include "errors/CrashPoint.h"

#ifdef ORVELLA_CRASH_POINTS

#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include <signal.h>
#include <unistd.h>

namespace {

/// The steps still to pass, read from the environment once.
struct Steps
{
    Steps()
    {
        const char *named = std::getenv("ORVELLA_CRASH_AT");
        std::string rest = named ? named : "";
        // Splits on commas. "a,,b" gives a, an empty name and b; an unset variable gives no names
        // at all.
        for (std::size_t comma; (comma = rest.find(',')) != std::string::npos; rest.erase(0, comma + 1))
            names.push_back(rest.substr(0, comma));
        if (!rest.empty())
            names.push_back(rest);
    }

    std::mutex mutex;
    std::vector<std::string> names;
    std::size_t passed = 0;
};

Steps &steps()
{
    // Built at the first reach, so the environment is read then and never again.
    static Steps steps;
    return steps;
}

} // namespace

void CrashPoint::reach(const char *name)
{
    Steps &all = steps();
    std::lock_guard lock(all.mutex);
    // Only the next expected name advances the count; any other name, and every name after the
    // list is used up, is ignored.
    if (all.passed == all.names.size() || all.names[all.passed] != name)
        return;
    if (++all.passed == all.names.size())
        ::kill(::getpid(), SIGKILL);
}

#endif
