#include "simulator_options.h"

#include <QCommandLineParser>
#include <QRegularExpression>
#include <QSettings>

#include "unit_profile.h"

#include <algorithm>

namespace
{

// The help text of --demo repeats this number, so the two have to change together.
constexpr quint16 demo_relay_port = 25501;

bool is_pin(const QString &pin)
{
    static const QRegularExpression four_digits(QStringLiteral("^[0-9]{4}$"));
    return four_digits.match(pin).hasMatch();
}

QString default_pin()
{
    const QString path = Signing_key::settings_path();
    // Without a settings file the PIN is empty, as it is when the key is missing from the file.
    // The PIN check in parse then reports it, but only if a unit depends on it.
    if (path.isEmpty())
        return {};
    return QSettings(path, QSettings::IniFormat)
        .value(QStringLiteral("link/default_pin"))
        .toString()
        .trimmed();
}

bool parse_type(const QString &text, uint8_t *type, QString *why)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    // The cast to one byte comes after the check against the known types; on failure the target
    // keeps its value.
    if (!ok || !Unit_profile::known_type(value)) {
        *why = QStringLiteral("unknown unit type: %1").arg(text);
        return false;
    }
    *type = uint8_t(value);
    return true;
}

// ID:NAME:TYPE[:PIN]
bool parse_unit(const QString &text, const QString &pin, Unit_argument *unit, QString *why)
{
    // A name cannot contain a colon, since that would start another field: "1:A:B:40" has its type
    // read from "B" and is refused.
    const QStringList fields = text.split(QLatin1Char(':'));
    if (fields.size() < 3 || fields.size() > 4 || fields.at(0).isEmpty()) {
        *why = QStringLiteral("--unit takes ID:NAME:TYPE[:PIN], not %1").arg(text);
        return false;
    }
    unit->id = fields.at(0).toUtf8();
    unit->name = fields.at(1).toUtf8();
    // A trailing colon counts as a PIN that was given but is empty, so "7:Van:40:" does not fall
    // back on the shared PIN and fails the check in parse.
    unit->pin = fields.size() == 4 ? fields.at(3) : pin;
    // The limits apply to the UTF-8 form, where a letter such as "é" takes two bytes.
    if (unit->id.size() > 15 || unit->name.size() > 39) {
        *why = QStringLiteral("a unit id has at most 15 bytes, a name at most 39: %1").arg(text);
        return false;
    }
    return parse_type(fields.at(2), &unit->unit_type, why);
}

// A relay stand-in checks nobody who connects, so it listens on loopback only.
bool parse_listen(const QString &text, Simulator_options *options, QString *why)
{
    // Splitting at the last colon keeps IPv6 addresses whole: "::1:25501" gives host "::1" and
    // port 25501. Without a colon the index is -1, which is refused below.
    const int colon = text.lastIndexOf(QLatin1Char(':'));
    bool ok = false;
    const uint port = text.mid(colon + 1).toUInt(&ok);
    QString host = text.left(colon);
    // QHostAddress reads numeric addresses and looks up no names, so this one name is translated
    // by hand.
    if (host == QLatin1String("localhost"))
        host = QStringLiteral("127.0.0.1");
    const QHostAddress address(host);
    if (colon < 0 || !ok || port > 65535 || address.isNull()) {
        *why = QStringLiteral("--listen takes HOST:PORT, not %1").arg(text);
        return false;
    }
    if (!address.isLoopback()) {
        *why = QStringLiteral("the relay listens on loopback only, not on %1").arg(host);
        return false;
    }
    options->listen_address = address;
    options->listen_port = quint16(port);
    return true;
}

std::vector<Unit_argument> demo_units(const QString &pin)
{
    return {
        {"1001", "Demo unit 36 (CAN)", 36, pin},
        {"1002", "Demo unit 40", 40, pin},
        {"1003", "Demo unit 41 (CAN)", 41, pin},
        {"1004", "Demo unit 45 (CAN)", 45, pin},
    };
}

bool parse_number(const QCommandLineParser &parser, const QString &name, double low, double high,
                  double *value, QString *why)
{
    // An option that is not given leaves the value as the caller set it, which is how defaults
    // survive.
    if (!parser.isSet(name))
        return true;
    bool ok = false;
    const double number = parser.value(name).toDouble(&ok);
    if (!ok || number < low || number > high) {
        *why = QStringLiteral("--%1 takes a number from %2 to %3").arg(name).arg(low).arg(high);
        return false;
    }
    *value = number;
    return true;
}

// N:TYPE[:FIRST]: N units of TYPE with the ids FIRST, FIRST + 1, ... (default 2001).
bool parse_fleet(const QString &text, const QString &pin, Simulator_options *options,
                 QString *why)
{
    const QStringList fields = text.split(QLatin1Char(':'));
    bool count_ok = false, first_ok = true;
    const int count = fields.value(0).toInt(&count_ok);
    const qulonglong first = fields.size() == 3 ? fields.at(2).toULongLong(&first_ok) : 2001;
    uint8_t type = 0;
    if (fields.size() < 2 || fields.size() > 3 || !count_ok || count < 1 || count > 10000 ||
        !first_ok) {
        *why = QStringLiteral("--fleet takes N:TYPE[:FIRST_ID] with N from 1 to 10000, not %1")
                   .arg(text);
        return false;
    }
    if (!parse_type(fields.at(1), &type, why))
        return false;
    for (int i = 0; i < count; ++i) {
        const QByteArray id = QByteArray::number(first + qulonglong(i));
        options->units.push_back({id, "Vehicle " + id, type, pin});
    }
    return true;
}

// ON:OFF in seconds, each more than 0.
bool parse_sleep(const QString &text, Simulator_options *options, QString *why)
{
    const QStringList fields = text.split(QLatin1Char(':'));
    bool on_ok = false, off_ok = false;
    const double on = fields.value(0).toDouble(&on_ok);
    const double off = fields.value(1).toDouble(&off_ok);
    if (fields.size() != 2 || !on_ok || !off_ok || on <= 0 || off <= 0 || on + off > 86400) {
        *why = QStringLiteral("--sleep takes ON:OFF, seconds awake and asleep, each more than 0, "
                              "not %1")
                   .arg(text);
        return false;
    }
    options->sleep_on_s = on;
    options->sleep_off_s = off;
    return true;
}

bool parse_units(const QCommandLineParser &parser, const QString &pin, Simulator_options *options,
                 QString *why)
{
    if (parser.isSet(QStringLiteral("demo"))) {
        options->units = demo_units(pin);
        return true;
    }
    if (options->mode == Simulator_options::Mode::pty) {
        Unit_argument unit{"1", "USB unit", 36, pin};
        if (!parse_type(parser.value(QStringLiteral("type")), &unit.unit_type, why))
            return false;
        options->units.push_back(unit);
        return true;
    }
    for (const QString &text : parser.values(QStringLiteral("unit"))) {
        Unit_argument unit;
        if (!parse_unit(text, pin, &unit, why))
            return false;
        options->units.push_back(unit);
    }
    for (const QString &text : parser.values(QStringLiteral("fleet")))
        if (!parse_fleet(text, pin, options, why))
            return false;
    for (size_t i = 0; i < options->units.size(); ++i)
        for (size_t j = 0; j < i; ++j)
            if (options->units[i].id == options->units[j].id) {
                *why = QStringLiteral("unit id %1 is given twice")
                           .arg(QString::fromUtf8(options->units[i].id));
                return false;
            }
    if (options->units.empty())
        *why = QStringLiteral("--relay needs at least one --unit ID:NAME:TYPE or --fleet N:TYPE");
    return !options->units.empty();
}

} // namespace

bool Simulator_options::parse(const QStringList &arguments, Simulator_options *options,
                              QString *why)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Simulated tracking units over a pseudo-terminal, or a relay server hosting several."));
    parser.addHelpOption();
    parser.addOptions({
        {QStringLiteral("pty"), QStringLiteral("One unit behind a pseudo-terminal.")},
        {QStringLiteral("relay"),
         QStringLiteral("A relay server on loopback hosting --unit units.")},
        {QStringLiteral("demo"),
         QStringLiteral("Relay server with four demo units (types 36, 40, 41, 45) on "
                        "127.0.0.1:25501; runs until a signal ends it.")},
        {QStringLiteral("link"),
         QStringLiteral("A symbolic link kept pointing at the --pty unit's current "
                        "pseudo-terminal (a stable port path)."),
         QStringLiteral("PATH")},
        {QStringLiteral("type"), QStringLiteral("Unit type of the --pty unit."),
         QStringLiteral("TYPE"), QStringLiteral("36")},
        {QStringLiteral("unit"), QStringLiteral("A relay unit, repeatable."),
         QStringLiteral("ID:NAME:TYPE[:PIN]")},
        {QStringLiteral("fleet"),
         QStringLiteral("N relay units of TYPE with the ids FIRST_ID, FIRST_ID + 1, ... "
                        "(default 2001), named \"Vehicle ID\"; repeatable."),
         QStringLiteral("N:TYPE[:FIRST_ID]")},
        {QStringLiteral("sleep"),
         QStringLiteral("Relay units are awake ON seconds of every ON + OFF, each from a random "
                        "phase: listed and reachable only while awake; a link to a unit that "
                        "falls asleep is closed."),
         QStringLiteral("ON:OFF")},
        {QStringLiteral("seed"),
         QStringLiteral("Seed of the units' sleep phases (default: drawn at start)."),
         QStringLiteral("N")},
        {QStringLiteral("refuse-settings"),
         QStringLiteral("These relay units refuse every settings upload."),
         QStringLiteral("ID,ID,...")},
        {QStringLiteral("pin"),
         QStringLiteral("PIN of the units (default: link/default_pin of CONFIGURATOR_SETTINGS)."),
         QStringLiteral("PIN")},
        {QStringLiteral("listen"), QStringLiteral("Relay address (default 127.0.0.1:0)."),
         QStringLiteral("HOST:PORT")},
        {QStringLiteral("key"),
         QStringLiteral("Signature key (default: signing/key of CONFIGURATOR_SETTINGS)."),
         QStringLiteral("K0 K1 K2 K3")},
        {QStringLiteral("log-size"), QStringLiteral("Bytes of LOG text."), QStringLiteral("N")},
        {QStringLiteral("can-step"), QStringLiteral("CAN update percent added per progress read."),
         QStringLiteral("P")},
        {QStringLiteral("ping-interval"), QStringLiteral("Relay pings every MS milliseconds."),
         QStringLiteral("MS")},
        {QStringLiteral("auto-learn"),
         QStringLiteral("Acquisition modes find one new key or sensor by themselves.")},
        {QStringLiteral("until-signal"),
         QStringLiteral("Keep running when standard input ends; stop on SIGTERM or SIGINT.")},
        {QStringLiteral("verbose"), QStringLiteral("Trace every frame on standard error.")},
    });
    if (!parser.parse(arguments)) {
        *why = parser.errorText();
        return false;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        *why = parser.helpText();
        options->help = true;
        return false;
    }
    const int modes = int(parser.isSet(QStringLiteral("pty"))) +
                      int(parser.isSet(QStringLiteral("relay"))) +
                      int(parser.isSet(QStringLiteral("demo")));
    if (modes != 1) {
        *why = QStringLiteral("choose one of --pty, --relay and --demo");
        return false;
    }
    const bool demo = parser.isSet(QStringLiteral("demo"));
    options->mode = parser.isSet(QStringLiteral("pty")) ? Mode::pty : Mode::relay;
    options->auto_learn = demo || parser.isSet(QStringLiteral("auto-learn"));
    options->until_signal = demo || parser.isSet(QStringLiteral("until-signal"));
    options->verbose = parser.isSet(QStringLiteral("verbose"));
    options->link_path = parser.value(QStringLiteral("link"));
    if (!options->link_path.isEmpty() && options->mode != Mode::pty) {
        *why = QStringLiteral("--link goes with --pty");
        return false;
    }
    if (demo)
        options->listen_port = demo_relay_port;

    const QString pin =
        parser.isSet(QStringLiteral("pin")) ? parser.value(QStringLiteral("pin")) : default_pin();
    if (!parse_units(parser, pin, options, why))
        return false;
    for (const Unit_argument &unit : options->units) {
        if (!is_pin(unit.pin)) {
            *why = unit.pin.isEmpty()
                       ? QStringLiteral("no PIN: give --pin, or link/default_pin in the file "
                                        "named by CONFIGURATOR_SETTINGS")
                       : QStringLiteral("a PIN is four decimal digits");
            return false;
        }
    }
    if (parser.isSet(QStringLiteral("sleep")) &&
        (options->mode != Mode::relay || !parse_sleep(parser.value(QStringLiteral("sleep")),
                                                      options, why))) {
        if (why->isEmpty())
            *why = QStringLiteral("--sleep goes with --relay");
        return false;
    }
    if (parser.isSet(QStringLiteral("seed"))) {
        bool ok = false;
        options->seed = parser.value(QStringLiteral("seed")).toUInt(&ok);
        options->seed_given = true;
        if (!ok) {
            *why = QStringLiteral("--seed takes a whole number");
            return false;
        }
    }
    for (const QString &id : parser.values(QStringLiteral("refuse-settings")))
        options->refuse_settings << id.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &id : qAsConst(options->refuse_settings))
        if (std::none_of(options->units.begin(), options->units.end(),
                         [&id](const Unit_argument &u) { return u.id == id.toUtf8(); })) {
            *why = QStringLiteral("--refuse-settings names no unit %1").arg(id);
            return false;
        }
    if (parser.isSet(QStringLiteral("listen")) &&
        !parse_listen(parser.value(QStringLiteral("listen")), options, why))
        return false;

    options->signing_key = parser.isSet(QStringLiteral("key"))
                               ? Signing_key::parse(parser.value(QStringLiteral("key")))
                               : Signing_key::from_program_settings();
    if (parser.isSet(QStringLiteral("key")) && !options->signing_key) {
        *why = QStringLiteral("--key takes four words of 8 hexadecimal digits");
        return false;
    }
    double log_size = options->log_size, ping_interval = 0;
    if (!parse_number(parser, QStringLiteral("log-size"), 0, 16 * 1024 * 1024, &log_size, why) ||
        !parse_number(parser, QStringLiteral("can-step"), 0.1, 100, &options->can_step, why) ||
        !parse_number(parser, QStringLiteral("ping-interval"), 0, 3600000, &ping_interval, why))
        return false;
    options->log_size = int(log_size);
    options->ping_interval_ms = int(ping_interval);
    return true;
}
