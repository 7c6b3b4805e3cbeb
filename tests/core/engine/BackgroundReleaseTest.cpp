#include "engine/BackgroundRelease.h"

#include <gtest/gtest.h>

#include <QList>

#include <chrono>
#include <future>
#include <optional>
#include <thread>
#include <utility>

namespace {

/// Tells which thread destroyed it, once the test has gone on past the release.
class Watched
{
public:
    Watched(std::shared_future<void> wentOn, std::promise<std::thread::id> destroyed)
        : m_wentOn(std::move(wentOn))
        , m_destroyed(std::move(destroyed))
    {
    }
    Watched(Watched &&other) noexcept
        : m_wentOn(std::move(other.m_wentOn))
        , m_destroyed(std::exchange(other.m_destroyed, std::nullopt))
    {
    }
    Watched &operator=(Watched &&) = delete;
    ~Watched()
    {
        if (!m_destroyed)
            return;
        // Generous: a release made in place would wait here for nothing, and then be caught below.
        m_wentOn.wait_for(std::chrono::seconds(30));
        m_destroyed->set_value(std::this_thread::get_id());
    }

private:
    std::shared_future<void> m_wentOn;
    std::optional<std::promise<std::thread::id>> m_destroyed;
};

} // namespace

TEST(BackgroundReleaseTest, DestroysTheValuesOnAnotherThreadWithoutHoldingUpTheCaller)
{
    std::promise<void> wentOn;
    std::promise<std::thread::id> destroyedOn;
    std::future<std::thread::id> destroyed = destroyedOn.get_future();
    QList<int> large(100'000, 7);
    const QList<int> shared = large;

    releaseInBackground(Watched(wentOn.get_future().share(), std::move(destroyedOn)), std::move(large));
    wentOn.set_value();

    ASSERT_EQ(destroyed.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    EXPECT_NE(destroyed.get(), std::this_thread::get_id());
    // A value still shared elsewhere is only let go of, never changed.
    EXPECT_EQ(shared, QList<int>(100'000, 7));
}
