#pragma once

#include <QObject>

#include <functional>

// Runs one piece of work on the thread it lives on, when asked by name through a queued call.
// A queued call by name carries no object of ours across threads (a functor would), so the
// data handed over travels only through the caller's own lock, which the thread sanitizer
// can see.
class Work_runner : public QObject
{
    Q_OBJECT
public:
    explicit Work_runner(std::function<void()> work) : work_(std::move(work)) {}

public slots:
    void run() { work_(); }

private:
    std::function<void()> work_;
};
