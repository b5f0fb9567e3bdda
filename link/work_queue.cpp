#include "work_queue.h"

#include <QPointer>

void Work_queue::post(std::function<void()> work)
{
    {
        std::lock_guard<std::mutex> guard(posted_lock);
        posted.push_back(std::move(work));
    }
    QMetaObject::invokeMethod(this, "run", Qt::QueuedConnection);
}

// The queue is not looked at again after the last piece it held: that piece may be the one
// its owner waits for before it ends the queue's thread and deletes the queue. Work posted
// meanwhile has asked for a run of its own.
void Work_queue::run()
{
    const QPointer<Work_queue> alive(this); // a piece may end the queue's owner
    for (bool more = true; more && alive;) {
        std::function<void()> piece;
        {
            std::lock_guard<std::mutex> guard(posted_lock);
            if (posted.empty())
                return;
            piece = std::move(posted.front());
            posted.pop_front();
            more = !posted.empty();
        }
        piece();
    }
}
