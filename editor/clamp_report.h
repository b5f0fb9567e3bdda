#pragma once

#include <QString>
#include <QStringList>

// Showing a setting never changes it, except where its stored value lies outside what its
// widget can hold: the widget then writes the nearest value it can hold and notes the
// setting's caption here, so the window can say which settings it changed.
//
// A report collects notes from its construction to its destruction; reports nest, the
// innermost one collecting. Without a report, notes are dropped (a page being built over a
// record that nothing has been read into). GUI thread only.
class Clamp_report
{
public:
    Clamp_report();
    ~Clamp_report();
    Clamp_report(const Clamp_report &) = delete;
    Clamp_report &operator=(const Clamp_report &) = delete;

    static void note(const QString &caption);
    // Captions in the order noted, each once.
    const QStringList &captions() const { return noted; }

private:
    Clamp_report *outer;
    QStringList noted;
};
