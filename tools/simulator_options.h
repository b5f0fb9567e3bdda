#pragma once

#include "signing_key.h"

#include <QByteArray>
#include <QHostAddress>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

struct Unit_argument {
    QByteArray id;
    QByteArray name;
    uint8_t unit_type = 36;
    QString pin;
};

// The command line of unit-simulator.
struct Simulator_options {
    enum class Mode { pty, relay };

    Mode mode = Mode::pty;
    std::vector<Unit_argument> units;
    QHostAddress listen_address = QHostAddress::LocalHost;
    quint16 listen_port = 0;
    std::optional<Signing_key::Words> signing_key;
    int log_size = 4096;
    double can_step = 12.5;
    int ping_interval_ms = 0;
    QString link_path; // pty: a stable path linked to the current pseudo-terminal
    bool auto_learn = false;
    bool until_signal = false;
    bool verbose = false;
    // --sleep ON:OFF: every relay unit is awake ON seconds of every ON + OFF, from a phase of
    // its own drawn with `seed`; 0 and 0: always awake.
    double sleep_on_s = 0;
    double sleep_off_s = 0;
    quint32 seed = 0;
    bool seed_given = false;
    QStringList refuse_settings; // ids of units that refuse every SETTINGS upload
    bool help = false; // --help: the text is in parse's why

    // false with a message for the user on a bad command line
    static bool parse(const QStringList &arguments, Simulator_options *options, QString *why);
};
