#pragma once

#include "fault_plan.h"
#include "hosted_unit.h"

#include <QObject>
#include <QString>

class Pty_link;

// A fixture's USB slot: the unit behind a pseudo-terminal, reached by a stable path when one is
// given (a symbolic link to the current pseudo-terminal, as /dev/serial/by-path/… names a
// port). The unit may leave and come back (unplugged, or restarting after a firmware update);
// each return is a new pseudo-terminal behind the same path.
class Pty_slot : public QObject
{
    Q_OBJECT
public:
    Pty_slot(Hosted_unit &unit, Fault_plan &faults, const QString &link_path,
             QObject *parent = nullptr);
    ~Pty_slot() override;

    bool plug(QString *why); // the unit arrives: a new pseudo-terminal, linked
    void unplug();           // the unit goes: the link removed, the pseudo-terminal hung up
    bool plugged() const { return pty != nullptr; }
    QString slave_path() const;
    void hang_up(); // the pseudo-terminal gone for good, the link left as it is

private:
    void restart_after_update();
    void return_after(int ms);
    bool update_link(QString *why);

    Hosted_unit &hosted;
    Fault_plan &faults;
    QString link_path;
    Pty_link *pty = nullptr;
    int generation = 0; // a return scheduled for an earlier plug-in is void
};
