#include "engine/BackgroundPriority.h"

#include <algorithm>

#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr int backgroundStep = 10;
constexpr int lowestNice = 19;

int backgroundNice()
{
    // The thread named by the process id is the main thread, the window's: a user who started
    // the application niced keeps the transfers below it all the same.
    return std::min(::getpriority(PRIO_PROCESS, id_t(::getpid())) + backgroundStep, lowestNice);
}

} // namespace

void lowerThreadPriority()
{
    // On Linux the nice value belongs to the thread, named by its id; a failure only leaves
    // the thread at its current priority.
    [[maybe_unused]] const int result = ::setpriority(PRIO_PROCESS, id_t(::gettid()), backgroundNice());
}
