/*
 * Lets one request at a time use a libcurl share handle that shares only the connection cache.
 * `lease` claims an atomic flag and returns a Lease holding the shared_ptr, and the Lease's
 * destructor clears the flag for the next request. libcurl guards its own access through `lock`
 * and `unlock`, with one mutex for each kind of shared data, indexed by its number.
 */
#include "http/ConnectionShare.h"

#include <new>
#include <utility>

ConnectionShare::Lease::Lease(std::shared_ptr<ConnectionShare> share)
    : m_share(std::move(share))
{
}

ConnectionShare::Lease::~Lease()
{
    if (m_share)
        m_share->m_held.clear(std::memory_order_release);
}

CURLSH *ConnectionShare::Lease::handle() const
{
    return m_share ? m_share->m_handle : nullptr;
}

ConnectionShare::ConnectionShare()
    : m_handle(curl_share_init())
{
    if (!m_handle)
        throw std::bad_alloc();
    curl_share_setopt(m_handle, CURLSHOPT_LOCKFUNC, &ConnectionShare::lock);
    curl_share_setopt(m_handle, CURLSHOPT_UNLOCKFUNC, &ConnectionShare::unlock);
    curl_share_setopt(m_handle, CURLSHOPT_USERDATA, this);
    curl_share_setopt(m_handle, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
}

ConnectionShare::~ConnectionShare()
{
    // Every lease, and with it every handle that used the cache, is gone by now.
    curl_share_cleanup(m_handle);
}

ConnectionShare::Lease ConnectionShare::lease(const std::shared_ptr<ConnectionShare> &share)
{
    // A null share, or a flag that was already set, yields an empty lease whose handle is null, so
    // the request opens its own connection.
    if (!share || share->m_held.test_and_set(std::memory_order_acquire))
        return {};
    return Lease(share);
}

void ConnectionShare::lock(CURL *, curl_lock_data data, curl_lock_access, void *share)
{
    static_cast<ConnectionShare *>(share)->m_locks.at(data).lock();
}

void ConnectionShare::unlock(CURL *, curl_lock_data data, void *share)
{
    static_cast<ConnectionShare *>(share)->m_locks.at(data).unlock();
}
