#pragma once

#include <QString>
#include <QStringList>

#include <condition_variable>
#include <mutex>
#include <thread>

/// Deletes set-aside part folders on a thread of its own: the parts of a large download take
/// a noticeable time to delete, and neither the main thread nor a finishing run waits for that.
class PartFolderRemover
{
public:
    PartFolderRemover();
    /// Finishes the folders still queued before it returns.
    ~PartFolderRemover();

    PartFolderRemover(const PartFolderRemover &) = delete;
    PartFolderRemover &operator=(const PartFolderRemover &) = delete;

    /// Queues the folder at `path` for deletion with everything in it; errors are ignored.
    void remove(const QString &path);

private:
    void work(std::stop_token stop);

    std::mutex m_mutex;
    std::condition_variable_any m_changed;
    QStringList m_queue;
    std::jthread m_thread;
};
