#pragma once

#include <QObject>

#include <functional>
#include <mutex>
#include <vector>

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
    // Runs what was posted so far (each post also asks for this).
    void run();

private:
    std::mutex mutex_;
    std::vector<std::function<void()>> posted_;
};
