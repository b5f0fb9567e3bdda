#pragma once

#include <QMetaType>
#include <QString>

#include <cstdint>

// Where the relay server is.
struct TServerAddress {
    QString address; // host name or dotted address
    uint16_t port = 25501;
};

Q_DECLARE_METATYPE(TServerAddress)
