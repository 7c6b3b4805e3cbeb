#include "engine/PartFolderRemover.h"

#include "engine/BackgroundPriority.h"

#include <QFile>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// As many as a download has connections.
constexpr std::size_t sideBySide = 8;

/// Deletes `folder` and everything in it; errors are ignored.
void removeFolder(const std::filesystem::path &folder)
{
    std::vector<std::filesystem::path> entries;
    std::error_code error;
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error))
        entries.push_back(entry->path());
    // Freeing a large part's blocks takes tens of milliseconds on a disk that discards them at
    // once: the parts of one download free theirs side by side.
    std::atomic_size_t next = 0;
    {
        std::vector<std::jthread> removers;
        for (std::size_t i = 0; i < std::min(sideBySide, entries.size()); ++i)
            removers.emplace_back([&] {
                std::error_code ignored;
                for (std::size_t taken = next++; taken < entries.size(); taken = next++)
                    std::filesystem::remove_all(entries[taken], ignored);
            });
    }
    std::filesystem::remove_all(folder, error);
}

} // namespace

PartFolderRemover::PartFolderRemover()
    : m_thread([this](std::stop_token stop) { work(std::move(stop)); })
{
}

PartFolderRemover::~PartFolderRemover()
{
    m_thread.request_stop();
    m_thread.join();
}

void PartFolderRemover::remove(const QString &path)
{
    {
        std::lock_guard lock(m_mutex);
        m_queue.append(path);
    }
    m_changed.notify_all();
}

void PartFolderRemover::work(std::stop_token stop)
{
    lowerThreadPriority();
    std::unique_lock lock(m_mutex);
    for (;;) {
        // A stop still lets the queued folders go.
        m_changed.wait(lock, stop, [this] { return !m_queue.isEmpty(); });
        if (m_queue.isEmpty())
            return;
        const QString path = m_queue.takeFirst();
        lock.unlock();
        removeFolder(std::filesystem::path(QFile::encodeName(path).toStdString()));
        lock.lock();
    }
}
