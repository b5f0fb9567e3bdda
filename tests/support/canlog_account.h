#pragma once

#include "program_settings.h"

#include <QtGlobal>

// The program settings pointed at the CAN-LOG stand-in on loopback `port` with its account
// (started with --login tech --password secret), for as long as this lives; the settings before
// are back after it.
class Canlog_account
{
public:
    explicit Canlog_account(quint16 port) : saved(Program_settings::instance())
    {
        Program_settings settings = saved;
        settings.canlog_address = QStringLiteral("127.0.0.1");
        settings.canlog_port = port;
        settings.canlog_login = QStringLiteral("tech");
        settings.canlog_password = QStringLiteral("secret");
        Program_settings::set_instance(settings);
    }
    ~Canlog_account() { Program_settings::set_instance(saved); }
    Canlog_account(const Canlog_account &) = delete;
    Canlog_account &operator=(const Canlog_account &) = delete;

private:
    Program_settings saved;
};
