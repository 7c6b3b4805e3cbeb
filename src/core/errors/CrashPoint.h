#pragma once

/// Named steps at which a test build kills its own process, to show what a crash at that instant
/// leaves behind. Only a build that defines ORVELLA_CRASH_POINTS has them; in any other build
/// ORVELLA_CRASH_POINT compiles to nothing.
///
/// The environment variable ORVELLA_CRASH_AT names the steps, separated by commas: the process
/// raises SIGKILL on itself at the last one, once every step before it has been reached in that
/// order. "a,b" kills at the first b after the first a; "b,b" at the second b.
#ifdef ORVELLA_CRASH_POINTS

namespace CrashPoint {

/// Called at the step `name`; kills the process when it completes the steps the environment names.
void reach(const char *name);

} // namespace CrashPoint

#define ORVELLA_CRASH_POINT(name) CrashPoint::reach(name)

#else

#define ORVELLA_CRASH_POINT(name) static_cast<void>(0)

#endif
