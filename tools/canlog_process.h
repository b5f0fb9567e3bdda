#pragma once

#include "control_channel.h"

#include <QString>
#include <QStringList>

// canlog-simulator run from a test: starts it, waits (bounded) for the line telling its port,
// sends control lines and waits for their answers, and stops it when destroyed. Use it from
// the thread that created it. Every wait ends after `wait_ms` at the latest.
class Canlog_process
{
public:
    explicit Canlog_process(int wait_ms = 5000);
    Canlog_process(const Canlog_process &) = delete;
    Canlog_process &operator=(const Canlog_process &) = delete;

    bool start(const QStringList &arguments = {});
    void stop();
    quint16 port() const { return listen_port; }

    // Sends one control line ("fault no-session", "request 2", ...): true on "ok"; what follows
    // "ok" goes to *value. On "error ..." or no answer, error_string() says why.
    bool send(const QString &line, QString *value = nullptr) { return channel.send(line, value); }
    QString query(const QString &line) { return channel.query(line); }
    QString error_string() const { return channel.error(); }

private:
    Control_channel channel;
    quint16 listen_port = 0;
};
