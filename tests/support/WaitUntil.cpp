/*
 * Converts the chrono deadline into the millisecond int that QTest::qWaitFor takes.
 */
#include "WaitUntil.h"

#include <QTest>

bool waitUntil(const std::function<bool()> &condition, std::chrono::milliseconds timeout)
{
    return QTest::qWaitFor(condition, int(timeout.count()));
}
