#pragma once

#include <QString>

#include <cstdint>

// One line of the CAN-LOG service's firmware list: "hardware;model;version".
struct Can_firmware_entry {
    int hardware = 0;
    int model = 0;
    int version = 0;
    QString name;             // "X<hardware>-<model>-<version>", all decimal
    uint8_t version_byte = 0; // the version as one byte, as the file request sends it
};
