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

void Work_queue::run()
{
    const QPointer<Work_queue> alive(this); // a piece may end the queue's owner
    while (alive) {
        std::function<void()> piece;
        {
            std::lock_guard<std::mutex> guard(posted_lock);
            if (posted.empty())
                return;
            piece = std::move(posted.front());
            posted.pop_front();
        }
        piece();
    }
}
