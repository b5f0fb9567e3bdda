#pragma once

#include <QtGlobal>

#include <sys/resource.h>

// CPU time (user and system) of the calling thread so far: the part of a measured span that is
// the program's own work, apart from waiting.
inline qint64 thread_cpu_nanoseconds()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    const auto ns = [](const timeval &t) {
        return qint64(t.tv_sec) * 1000000000 + t.tv_usec * 1000;
    };
    return ns(usage.ru_utime) + ns(usage.ru_stime);
}
