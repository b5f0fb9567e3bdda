#pragma once

#include <QString>
#include <QtGlobal>

#include <cstdio>

// Benchmarks print their figures line by line as they are measured. The link's debug lines
// would bury them, so those show only with BENCH_VERBOSE set; warnings still reach stderr.
inline void print_figures_only_unless_verbose()
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (!qEnvironmentVariableIsEmpty("BENCH_VERBOSE"))
        return;
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
        if (type != QtDebugMsg)
            std::fprintf(stderr, "%s\n", qPrintable(message));
    });
}
