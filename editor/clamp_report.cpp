/*
 * Keeps nested reports linked through one global pointer, so a note reaches only the innermost
 * report still alive.
 */
#include "clamp_report.h"

namespace
{
Clamp_report *active_report = nullptr;
} // namespace

Clamp_report::Clamp_report() : outer(active_report)
{
    active_report = this;
}

Clamp_report::~Clamp_report()
{
    active_report = outer;
}

void Clamp_report::note(const QString &caption)
{
    if (active_report && !active_report->noted.contains(caption))
        active_report->noted.append(caption);
}
