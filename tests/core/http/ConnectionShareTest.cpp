#include "http/ConnectionShare.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <utility>

namespace {

// Requests at the same time on different threads must never use one cache together, and a
// request that overlaps another still finds a connection: checked here, because libcurl would
// serve both from the cache without a complaint.
TEST(ConnectionShareTest, OneRequestAtATimeHoldsTheCache)
{
    const auto share = std::make_shared<ConnectionShare>();
    std::optional<ConnectionShare::Lease> first = ConnectionShare::lease(share);
    ASSERT_NE(first->handle(), nullptr);
    EXPECT_EQ(ConnectionShare::lease(share).handle(), nullptr);

    // A lease handed on keeps the cache; the one it left releases nothing.
    std::optional<ConnectionShare::Lease> handedOn(std::move(*first));
    first.reset();
    EXPECT_NE(handedOn->handle(), nullptr);
    EXPECT_EQ(ConnectionShare::lease(share).handle(), nullptr);

    handedOn.reset();
    EXPECT_NE(ConnectionShare::lease(share).handle(), nullptr);
    EXPECT_EQ(ConnectionShare::lease(nullptr).handle(), nullptr);
}

} // namespace
