#pragma once

#include "canlog_faults.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>

#include <cstdint>

// What the stand-in serves: the one account it accepts and what it offers.
struct Canlog_account {
    QByteArray login;
    QByteArray password;
    QByteArray firmware_list = "3;10;32\n"; // "hardware;model;version" lines
    int firmware_size = 40000;
    int chunk_size = 4096; // of the firmware file's body
    int mode = 7;          // sent after the session id; the file request must carry mode + 1

    // The firmware file: a fixed pattern of firmware_size bytes (made once per size).
    QByteArray firmware() const;

private:
    mutable QByteArray firmware_cache;
};

// The CAN-LOG web service as the configurator relies on it, on loopback only: challenge login,
// firmware date, firmware list and file, with armable faults. Control lines (see
// tools/README.md) go to execute().
class Canlog_stand_in : public QObject
{
    Q_OBJECT
public:
    explicit Canlog_stand_in(const Canlog_account &account, QObject *parent = nullptr);

    // Listens on a loopback address; `ready` becomes "canlog 127.0.0.1:<port>".
    bool start(const QString &host, uint16_t port, QString *ready, QString *why);
    // One control line; returns its answer line ("ok", "ok VALUE", "error WHY").
    QString execute(const QString &line);

private:
    QString arm_fault(const QStringList &words);
    void accept_connections();

    Canlog_account account;
    Canlog_faults faults;
    QTcpServer server;
    QList<QByteArray> requests;
};
