#pragma once

#include <curl/curl.h>

#include <array>
#include <atomic>
#include <memory>
#include <mutex>

/// A connection cache that requests hand on to each other, so that the request following a
/// probe goes over the probe's connection instead of opening one of its own.
///
/// libcurl cannot let requests that run at the same time on different threads share
/// connections, so one request at a time holds the cache: a request that finds it held goes
/// over a connection of its own. The cache's last connection closes with it.
class ConnectionShare
{
public:
    /// The cache for one request, held from the request's start to the end of its handle.
    class Lease
    {
    public:
        Lease() = default;
        Lease(Lease &&) noexcept = default;
        // Taking another lease's place would leave this one's cache held for good.
        Lease &operator=(Lease &&) = delete;
        ~Lease();

        /// What the request's handle uses; null for a request on its own connections.
        [[nodiscard]] CURLSH *handle() const;

    private:
        friend class ConnectionShare;
        explicit Lease(std::shared_ptr<ConnectionShare> share);

        std::shared_ptr<ConnectionShare> m_share;
    };

    ConnectionShare();
    ~ConnectionShare();
    ConnectionShare(const ConnectionShare &) = delete;
    ConnectionShare &operator=(const ConnectionShare &) = delete;

    /// The cache of `share` unless another request holds it, or there is none: then an empty lease.
    [[nodiscard]] static Lease lease(const std::shared_ptr<ConnectionShare> &share);

private:
    static void lock(CURL *handle, curl_lock_data data, curl_lock_access access, void *share);
    static void unlock(CURL *handle, curl_lock_data data, void *share);

    CURLSH *m_handle;
    std::array<std::mutex, CURL_LOCK_DATA_LAST> m_locks;
    std::atomic_flag m_held;
};
