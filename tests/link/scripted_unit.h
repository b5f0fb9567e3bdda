#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <cstdint>
#include <functional>

// A tracking unit reduced to tables, for worker tests that need exact control over every reply
// byte: parameters and settings answer from `values` (parameters the table lacks answer with
// their catalogue size), files are served from `files`, uploads collect in `uploads` and are
// only committed once complete; a complete SETTINGS upload becomes the BASE file, but for the
// settings in `dropped_settings`. `fault` may rewrite or drop (return empty) any reply.
class Scripted_unit
{
public:
    QString pin = QStringLiteral("1234");
    QMap<uint32_t, QByteArray> values; // key: id << 16 | subid
    QMap<QByteArray, QByteArray> files;
    QMap<QByteArray, QByteArray> uploads;
    QList<QByteArray> requests;       // every frame received, in order
    QList<uint32_t> dropped_settings; // key(): a SETTINGS upload leaves them as they were
    std::function<QByteArray(const QByteArray &request, const QByteArray &reply)> fault;

    static uint32_t key(uint16_t id, uint16_t subid = 0) { return uint32_t(id) << 16 | subid; }

    // The reply to one complete frame; empty when the unit stays silent.
    QByteArray answer(const QByteArray &request);
    // Requests of one message type, and the ids of the type 1 reads among them.
    QList<QByteArray> requests_of_type(uint8_t type) const;
    QList<uint16_t> read_ids() const;

    // Helpers for faults.
    static QByteArray with_type(const QByteArray &frame, uint8_t type);
    static QByteArray with_byte(const QByteArray &frame, int offset, uint8_t value);
    static QByteArray with_bad_crc(QByteArray frame);

private:
    QByteArray answer_request(const QByteArray &request);
    QByteArray answer_upload(const QByteArray &request);
    QByteArray answer_download(const QByteArray &request);
    void take_settings(const QByteArray &image);

    QMap<QByteArray, QByteArray> partial_uploads;
};
