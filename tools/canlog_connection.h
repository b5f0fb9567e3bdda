#pragma once

#include "canlog_faults.h"

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QTimer>

class QTcpSocket;
struct Canlog_account;

// One configurator connected to the CAN-LOG stand-in: reads its GET requests, checks them as
// the service would and answers with chunked replies, misbehaving as the faults say.
class Canlog_connection : public QObject
{
    Q_OBJECT
public:
    Canlog_connection(QTcpSocket *socket, const Canlog_account &account,
                      const Canlog_faults &faults, QObject *parent = nullptr);

signals:
    // Every whole request, as received.
    void request_received(const QByteArray &request);

private:
    void read_requests();
    void answer(const QByteArray &request);
    QByteArray reply_body(const QByteArray &path, const QMap<QByteArray, QByteArray> &query,
                          bool &found, bool &is_file);
    bool identifies_processor(const QMap<QByteArray, QByteArray> &query) const;
    void send_reply(const QByteArray &body, bool found, bool is_file);
    void write_out(const QByteArray &bytes);
    void drip();

    QTcpSocket *socket;
    const Canlog_account &account;
    const Canlog_faults &faults;
    QByteArray received;
    int request_number = 0;
    qint64 written = 0;
    QByteArray challenge;
    QByteArray session;
    QByteArray dripping;
    QTimer drip_timer;
};
