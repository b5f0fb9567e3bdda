#pragma once

#include <QString>

#include <cstdint>

class Program_settings;

// Where the CAN-LOG service is and how requests present themselves to it: the `canlog/*`
// program settings without the account (the account goes to Can_loader::set_credentials).
struct Canlog_service {
    QString address;          // where the TCP connection goes
    uint16_t port = 80;       //
    QString host;             // value of the Host header
    QString cookie_mailplan;  // secret: never logged or shown
    QString cookie_phpsessid; // secret: never logged or shown

    static Canlog_service from_settings(const Program_settings &settings);
};
