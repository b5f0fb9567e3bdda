#pragma once

#include "fault_plan.h"
#include "frame_assembler.h"

#include <QByteArray>
#include <QObject>
#include <QSocketNotifier>
#include <QString>
#include <QTimer>

#include <string>

class Answer_writer;
class Simulated_unit;

// One unit behind a pseudo-terminal, as a unit plugged in by USB shows up as a serial port.
// The configurator opens the slave side; a new open starts a new link (the unit asks for the
// PIN again) and what it had not read of the previous one is thrown away.
class Pty_link : public QObject
{
    Q_OBJECT
public:
    Pty_link(Simulated_unit &unit, Fault_plan &faults, QObject *parent = nullptr);
    ~Pty_link() override;

    bool open(QString *why);
    QString slave_path() const { return path; }
    // Like pulling the cable: the pseudo-terminal is gone for good.
    void hang_up();

signals:
    // The unit took a firmware update and restarts once its answer is out.
    void restarting();
    // A fault closed the link instead of an answer: the pseudo-terminal is hung up.
    void dropped();

private:
    void read_master();
    void write_pending();
    void queue(const QByteArray &bytes);
    void slave_closed();
    void watch_for_open();
    void take_frame(const QByteArray &frame);

    Simulated_unit &unit;
    Fault_plan &faults;
    int master = -1;
    QString path;
    QSocketNotifier *readable = nullptr;
    QSocketNotifier *writable = nullptr;
    QTimer open_watch;
    QTimer resync;
    Frame_assembler assembler;
    std::string pending; // not QByteArray: GCC misreads its shared empty block as an overread
    Answer_writer *writer;
};
