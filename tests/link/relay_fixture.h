#pragma once

#include "scripted_relay.h"
#include "worker_harness.h"

#include <QByteArray>
#include <QTemporaryFile>

#include <functional>

// What the worker can be asked to do, the way the GUI asks.
enum Operation { STATE_READ, PHOTO, RESTART, BASE, SETTINGS, FIRMWARE, LOG };

// A scripted relay with one unit of type 41 (distinct values in every setting as its BASE
// file, a 1000-byte LOG), and a worker connected to it.
struct Relay_fixture {
    Scripted_relay relay;
    Worker_harness harness;
    QTemporaryFile firmware;
    int firmware_size = 1000;

    static QByteArray unit_base_stream(uint8_t unit_type = 41);
    static QByteArray log_text(int size);

    bool connect();
    void start(Operation operation);
    // Calls `action` when the `nth` request of `type` arrives; its result is the answer.
    void on_request(uint8_t type, int nth,
                    const std::function<QByteArray(const QByteArray &reply)> &action);
};
