/*
 * Counts stop signals in one process-wide counter, which each constructor resets, so a second live
 * watch would wipe the first one's count.
 */
#include "interrupt_watch.h"

#include <atomic>
#include <csignal>
#include <unistd.h>

namespace
{

constexpr int look_ms = 100;

std::atomic<int> interrupts{0};

extern "C" void take_interrupt(int)
{
    if (interrupts.fetch_add(1) >= 1)
        _exit(130);
}

} // namespace

Interrupt_watch::Interrupt_watch(std::function<void()> on_interrupt) : stop(std::move(on_interrupt))
{
    interrupts = 0;
    std::signal(SIGINT, take_interrupt);
    std::signal(SIGTERM, take_interrupt);
    // stop is called again on each tick while the count is above zero.
    QObject::connect(&timer, &QTimer::timeout, [this] {
        if (interrupted())
            stop();
    });
    timer.start(look_ms);
}

Interrupt_watch::~Interrupt_watch()
{
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
}

bool Interrupt_watch::interrupted() const
{
    return interrupts.load() > 0;
}
