#pragma once

#include "control_channel.h"

#include <QString>
#include <QStringList>

// unit-simulator run from a test: starts it, waits (bounded) for the line telling where its
// units are, sends control lines and waits for their answers, and stops it when destroyed.
// Use it from the thread that created it. Every wait ends after `wait_ms` at the latest.
class Simulator_process
{
public:
    explicit Simulator_process(int wait_ms = 5000);
    Simulator_process(const Simulator_process &) = delete;
    Simulator_process &operator=(const Simulator_process &) = delete;

    static QString program();

    // Any command line of unit-simulator; true once it is ready.
    bool start(const QStringList &arguments);
    // One unit of this type behind a pseudo-terminal.
    bool start_pty(int unit_type, const QStringList &more_arguments = {});
    // A relay server hosting units given as "ID:NAME:TYPE[:PIN]".
    bool start_relay(const QStringList &units, const QStringList &more_arguments = {});
    void stop();

    QString pty_path() const { return slave_path; }
    quint16 relay_port() const { return port; }

    // Sends one control line ("fault drop", "@1002 busy", ...) and waits for its answer: true on
    // "ok"; what follows "ok" goes to *value. On "error ..." or no answer, error_string() says why.
    bool send(const QString &line, QString *value = nullptr) { return channel.send(line, value); }
    // The value a query answers with ("get 5", "count pong"), or an empty text on error.
    QString query(const QString &line) { return channel.query(line); }
    QString error_string() const { return channel.error(); }

private:
    Control_channel channel;
    QString slave_path;
    quint16 port = 0;
};
