#include "tsan_queued_calls.h"

#if defined(__SANITIZE_THREAD__)

#include <QCoreApplication>
#include <QEvent>
#include <QThread>

#include <array>
#include <atomic>
#include <chrono>
#include <thread>

// Qt's own hook into signal emission (exported by QtCore, declared in its private headers).
struct QSignalSpyCallbackSet {
    using BeginCallback = void (*)(QObject *caller, int signal_or_method_index, void **argv);
    using EndCallback = void (*)(QObject *caller, int signal_or_method_index);
    BeginCallback signal_begin_callback;
    BeginCallback slot_begin_callback;
    EndCallback signal_end_callback;
    EndCallback slot_end_callback;
};
Q_CORE_EXPORT void qt_register_signal_spy_callbacks(QSignalSpyCallbackSet *callback_set);

extern "C" void __tsan_acquire(void *addr);
extern "C" void __tsan_release(void *addr);

namespace
{

// One per thread that emits signals while it runs. The counters are relaxed on purpose: they
// must not add any ordering of their own; the sanitizer learns the ordering only from
// acquire/release.
struct Emitting_thread {
    std::atomic<QThread *> thread{nullptr};
    std::atomic<int> depth{0};         // emissions in progress (they nest)
    std::atomic<unsigned> finished{0}; // emissions finished so far
};
// Threads at once, not in all: every session's worker thread gives its entry back as it ends.
std::array<Emitting_thread, 64> emitters;

// A thread's hold on its entry, given back when the thread ends. What the thread published
// stays with the entry, so a later thread on it hands over a little more than its own: that
// can hide a race, never invent one.
struct Entry_hold {
    Emitting_thread *entry = nullptr;
    ~Entry_hold()
    {
        if (!entry)
            return;
        entry->depth.store(0, std::memory_order_relaxed);
        entry->thread.store(nullptr, std::memory_order_relaxed);
        entry = nullptr;
    }
};

Emitting_thread *own_entry()
{
    thread_local Entry_hold own;
    if (own.entry)
        return own.entry;
    QThread *current = QThread::currentThread();
    for (Emitting_thread &entry : emitters) {
        QThread *seen = nullptr;
        if (entry.thread.compare_exchange_strong(seen, current, std::memory_order_relaxed))
            return own.entry = &entry;
    }
    qFatal("too many threads emit signals at once");
}

void before_signal(QObject *, int, void **)
{
    own_entry()->depth.fetch_add(1, std::memory_order_relaxed);
}

// The emission has copied its arguments and queued its calls: publish what this thread did.
void after_signal(QObject *, int)
{
    Emitting_thread *own = own_entry();
    __tsan_release(own);
    own->finished.fetch_add(1, std::memory_order_relaxed);
    own->depth.fetch_sub(1, std::memory_order_relaxed);
}

// A queued call may be delivered before its emission has returned: give an emission that is
// still under way a moment to finish, then take over what the emitting threads published.
bool before_event(void **data)
{
    if (static_cast<const QEvent *>(data[1])->type() != QEvent::MetaCall)
        return false;
    Emitting_thread *own = own_entry();
    for (Emitting_thread &entry : emitters) {
        if (&entry == own || !entry.thread.load(std::memory_order_relaxed))
            continue;
        const unsigned seen = entry.finished.load(std::memory_order_relaxed);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
        while (entry.depth.load(std::memory_order_relaxed) > 0 &&
               entry.finished.load(std::memory_order_relaxed) == seen &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        __tsan_acquire(&entry);
    }
    return false; // deliver as usual
}

QSignalSpyCallbackSet callbacks = {before_signal, nullptr, after_signal, nullptr};

} // namespace

void model_queued_calls_for_tsan()
{
    qt_register_signal_spy_callbacks(&callbacks);
    QInternal::registerCallback(QInternal::EventNotifyCallback, before_event);
}

#else

void model_queued_calls_for_tsan() {}

#endif
