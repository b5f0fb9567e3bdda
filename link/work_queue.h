#pragma once

#include <QObject>

#include <deque>
#include <functional>
#include <mutex>

// Work handed from any thread to the thread this object lives on, run there in the order it
// was posted. The work travels through our own lock and only a queued call by name goes
// through Qt's event queue: a functor or a queued argument would carry our objects there,
// where the thread sanitizer (Debian's Qt is not instrumented) cannot see the order.
class Work_queue : public QObject
{
    Q_OBJECT
public:
    // Any thread.
    void post(std::function<void()> work);

public slots:
    // Runs what was posted, one piece at a time, until nothing is left (each post also asks
    // for this). A piece that opens a nested event loop (a modal dialog) leaves the pieces
    // after it to that loop, in their order.
    void run();

private:
    std::mutex posted_lock;
    std::deque<std::function<void()>> posted;
};
