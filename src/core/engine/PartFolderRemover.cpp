#include "engine/PartFolderRemover.h"

#include "engine/BackgroundPriority.h"

#include <QFile>

#include <filesystem>
#include <system_error>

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
        std::error_code ignored;
        std::filesystem::remove_all(std::filesystem::path(QFile::encodeName(path).toStdString()), ignored);
        lock.lock();
    }
}
