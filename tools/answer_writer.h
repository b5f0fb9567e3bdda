#pragma once

#include "fault_plan.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <deque>
#include <functional>

// Puts answers on a link in order, each when it is due: after its delay, in pieces with a short
// pause between them, so that the far end really sees them arrive separately.
class Answer_writer : public QObject
{
    Q_OBJECT
public:
    using Sink = std::function<void(const QByteArray &)>;

    explicit Answer_writer(Sink sink, QObject *parent = nullptr);
    void send(const Wire_answer &answer);
    void send(const QByteArray &bytes);
    // Forgets everything not yet written (the link went away).
    void cancel();

private:
    struct Job {
        qint64 due_ms;
        std::deque<QByteArray> pieces;
        int pause_ms;
    };

    void pump();

    Sink sink;
    std::deque<Job> jobs;
    QElapsedTimer clock;
    QTimer timer;
};
