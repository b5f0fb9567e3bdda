#pragma once

#include "scripted_unit.h"

#include <QObject>
#include <QString>

#include <functional>

class QSocketNotifier;

// A scripted unit on the far side of a pseudo-terminal: the worker opens the slave path as
// its serial port.
class Scripted_pty : public QObject
{
    Q_OBJECT
public:
    explicit Scripted_pty(QObject *parent = nullptr);
    ~Scripted_pty() override;

    bool ready() const { return master >= 0; }
    QString slave_path() const { return slave_file; }

    Scripted_unit unit;
    // How a reply goes out; the default writes it in one piece.
    std::function<void(Scripted_pty &pty, const QByteArray &reply)> write_reply;

    void write(const QByteArray &bytes);

private:
    void read_master();

    int master = -1;
    int slave = -1; // kept open so that the master never sees a hang-up between connections
    QString slave_file;
    QSocketNotifier *notifier = nullptr;
    QByteArray buffer;
};
