/*
 * Gathers posted work under a lock and runs it in batches.
 */
#include "work_queue.h"

void Work_queue::post(std::function<void()> work)
{
    {
        std::lock_guard<std::mutex> guard(mutex_);
        posted_.push_back(std::move(work));
    }
    QMetaObject::invokeMethod(this, "run", Qt::QueuedConnection);
}

void Work_queue::run()
{
    std::vector<std::function<void()>> work;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        work.swap(posted_);
    }
    // The lock is released by now, so a piece may itself call post().
    for (const std::function<void()> &piece : work)
        piece();
}
