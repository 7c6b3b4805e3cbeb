#include "engine/BackgroundPriority.h"

#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr int backgroundNice = 10;

} // namespace

void lowerThreadPriority()
{
    // On Linux the nice value belongs to the thread, named by its id; a failure only leaves
    // the thread at its current priority.
    [[maybe_unused]] const int result = ::setpriority(PRIO_PROCESS, id_t(::gettid()), backgroundNice);
}
