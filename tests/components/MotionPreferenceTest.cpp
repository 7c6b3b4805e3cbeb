/*
 * Tests MotionPreference in two ways: the static reducedFromPortal, which turns a desktop portal
 * reply into a reduced-motion flag and is fed a named table of cases, and the environment override
 * read by a freshly built instance.
 */
#include "MotionPreference.h"

#include <QDBusVariant>
#include <gmock/gmock.h>

namespace {

struct PortalCase
{
    const char *name;
    QVariant value;
    bool reduced;
};

class MotionPortalTest : public testing::TestWithParam<PortalCase>
{
};

TEST_P(MotionPortalTest, ReadsTheDesktopsReducedMotionLevel)
{
    EXPECT_EQ(MotionPreference::reducedFromPortal(GetParam().value), GetParam().reduced);
}

// Only the value 1 means reduced, whether bare or wrapped once or twice in QDBusVariant; other
// numbers, an invalid variant and a string all read as not reduced.
INSTANTIATE_TEST_SUITE_P(
    Table, MotionPortalTest,
    testing::Values(PortalCase{"Reduce", QVariant(1u), true}, PortalCase{"NoPreference", QVariant(0u), false},
                    PortalCase{"UnknownLevel", QVariant(2u), false},
                    PortalCase{"Wrapped", QVariant::fromValue(QDBusVariant(QVariant(1u))), true},
                    PortalCase{"WrappedTwice",
                               QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(QVariant(1u))))),
                               true},
                    PortalCase{"Missing", QVariant(), false},
                    PortalCase{"NotANumber", QVariant(QStringLiteral("reduce")), false}),
    [](const testing::TestParamInfo<PortalCase> &info) { return std::string(info.param.name); });

TEST(MotionPreferenceTest, TheEnvironmentOverridesTheDesktop)
{
    // Each setting is checked on a new instance, and the variable is removed at the end so it does
    // not leak into later tests in the process.
    qputenv("ORVELLA_REDUCE_MOTION", "1");
    EXPECT_TRUE(MotionPreference().isReduced());
    qputenv("ORVELLA_REDUCE_MOTION", "0");
    EXPECT_FALSE(MotionPreference().isReduced());
    qunsetenv("ORVELLA_REDUCE_MOTION");
}

} // namespace
