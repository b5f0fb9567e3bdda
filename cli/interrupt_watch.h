#pragma once

#include <QTimer>

#include <functional>

// Ctrl-C and SIGTERM for a command that stops cleanly: the first is only counted (nothing else
// is safe in a signal handler) and handed to `stop` on the event loop within 100 ms; a second
// ends the program at once (exit status 130). The default handling is back once the watch goes.
// One at a time.
class Interrupt_watch
{
public:
    explicit Interrupt_watch(std::function<void()> stop);
    ~Interrupt_watch();
    Interrupt_watch(const Interrupt_watch &) = delete;
    Interrupt_watch &operator=(const Interrupt_watch &) = delete;

    bool interrupted() const;

private:
    std::function<void()> stop;
    QTimer timer;
};
