/*
 * Loads an INI file into a plain settings object and keeps one such object for the process. load()
 * judges each key on its own: a malformed value leaves that member's default and adds a line to
 * errors, so one bad key does not stop the rest. instance() picks the path, loads on the first
 * call and logs what was found, while set_instance() puts a ready object in its place under the
 * same mutex. When set_instance() runs first, instance() reads no file at all.
 */
#include "program_settings.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>

#include <algorithm>
#include <memory>
#include <mutex>

namespace
{

// Guards the pointer below, not the object behind it: instance() hands out a reference that
// outlives the lock, and set_instance() destroys the previous object, which ends such references.
std::mutex instance_mutex;
std::unique_ptr<Program_settings> current;

} // namespace

namespace
{

// One of these names is enough for load() to accept a file as ours. A new section has to be added
// here and to the message in load(), or a file holding only that section is reported as foreign.
const QStringList known_sections = {QStringLiteral("link"),    QStringLiteral("relay"),
                                    QStringLiteral("signing"), QStringLiteral("canlog"),
                                    QStringLiteral("labels"),  QStringLiteral("settings"),
                                    QStringLiteral("history")};

// A file named on purpose must exist and hold settings of ours; QSettings itself would take a
// missing or foreign file silently as an empty one.
QStringList named_file_problems(const QString &path)
{
    const QFileInfo file(path);
    // Existence is tested first so that a missing path gets its own message; a folder exists but
    // is no file, so it falls to the second one.
    if (!file.exists())
        return {QStringLiteral("the file does not exist (CONFIGURATOR_SETTINGS)")};
    if (!file.isFile() || !file.isReadable())
        return {QStringLiteral("the file cannot be read (CONFIGURATOR_SETTINGS)")};
    return {};
}

// A true/false key ("true", "1", "false", "0"); a malformed value leaves the default.
bool read_switch(const QSettings &ini, const QString &key, bool fallback, QStringList &errors)
{
    const QString value = ini.value(key).toString().trimmed();
    if (value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
        value == QLatin1String("1"))
        return true;
    if (value.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 ||
        value == QLatin1String("0"))
        return false;
    // An absent or blank key is no error and quietly gives the fallback; "yes" gives the fallback
    // too, but is reported.
    if (!value.isEmpty())
        errors << key + QStringLiteral(": expected true or false");
    return fallback;
}

void read_history(const QSettings &ini, Program_settings &settings)
{
    settings.history_folder = ini.value(QStringLiteral("history/folder")).toString().trimmed();
    const QVariant keep = ini.value(QStringLiteral("history/keep"));
    // An absent key keeps the default of 100, whereas "keep=" with nothing after it is present,
    // fails the conversion and is reported.
    if (!keep.isValid())
        return;
    bool ok = false;
    const int count = keep.toString().trimmed().toInt(&ok);
    // 0 is a legal count here; -1 or 100001 leaves the default and adds an error.
    if (ok && count >= 0 && count <= 100000)
        settings.history_keep = count;
    else
        settings.errors << QStringLiteral("history/keep: expected a number from 0 to 100000");
}

} // namespace

Program_settings Program_settings::load(const QString &ini_path)
{
    Program_settings settings;
    const QSettings ini(ini_path, QSettings::IniFormat);
    const QStringList sections = ini.childGroups();
    const bool has_section = std::any_of(sections.cbegin(), sections.cend(), [](const QString &s) {
        return known_sections.contains(s);
    });
    // A missing file has size 0, so it passes without complaint and gives the defaults;
    // default_path() may well return such a path. Even after this error the keys below are still
    // read.
    if (ini.status() != QSettings::NoError || (!has_section && QFileInfo(ini_path).size() > 0))
        settings.errors << QStringLiteral(
            "not a settings file of this program: no [link], [relay], [signing], [canlog], "
            "[labels], [settings] or [history] section");

    const QString pin = ini.value(QStringLiteral("link/default_pin")).toString().trimmed();
    if (is_valid_pin(pin) || pin.isEmpty())
        settings.default_pin = pin;
    else
        settings.errors << QStringLiteral("link/default_pin: expected four decimal digits");

    settings.serial_port = ini.value(QStringLiteral("link/serial_port")).toString().trimmed();
    const QString relay = ini.value(QStringLiteral("relay/default_address")).toString().trimmed();
    // A blank value must not replace the built-in address, so it is skipped instead of assigned.
    if (!relay.isEmpty())
        settings.relay_default_address = relay;

    const QVariant key = ini.value(QStringLiteral("signing/key"));
    // Validity separates a key that is absent, which is fine, from one that is present but empty,
    // which parse_signing_key() refuses and the errors then mention.
    if (key.isValid()) {
        // QSettings splits a value with commas into a list; a key has none, so join back.
        const QString text = key.type() == QVariant::StringList
                                 ? key.toStringList().join(QLatin1Char(','))
                                 : key.toString();
        settings.signing_key = parse_signing_key(text);
        if (!settings.signing_key)
            settings.errors << QStringLiteral(
                "signing/key: expected four 32-bit words as 8 hexadecimal digits each, "
                "separated by blanks; the key is not used");
    }

    settings.canlog_address = ini.value(QStringLiteral("canlog/address")).toString();
    bool port_ok = false;
    // The default of 80 makes an absent key pass the check below. The range is tested on the wider
    // type, so 65616 is refused instead of being cut down to 80 by the cast.
    const uint port = ini.value(QStringLiteral("canlog/port"), 80).toUInt(&port_ok);
    if (port_ok && port > 0 && port <= 65535)
        settings.canlog_port = uint16_t(port);
    else
        settings.errors << QStringLiteral("canlog/port: expected a TCP port number");
    settings.canlog_host = ini.value(QStringLiteral("canlog/host")).toString();
    settings.canlog_login = ini.value(QStringLiteral("canlog/login")).toString();
    settings.canlog_password = ini.value(QStringLiteral("canlog/password")).toString();
    settings.canlog_cookie_mailplan =
        ini.value(QStringLiteral("canlog/cookie_mailplan")).toString();
    settings.canlog_cookie_phpsessid =
        ini.value(QStringLiteral("canlog/cookie_phpsessid")).toString();

    // The member's current value goes in as the fallback, so the default is written only in the
    // class.
    settings.labels_show_buttons = read_switch(ini, QStringLiteral("labels/show_buttons"),
                                               settings.labels_show_buttons, settings.errors);
    settings.verify_after_write = read_switch(ini, QStringLiteral("settings/verify_after_write"),
                                              settings.verify_after_write, settings.errors);
    read_history(ini, settings);
    return settings;
}

QString Program_settings::data_folder() const
{
    if (!history_folder.isEmpty())
        return history_folder;
    // The generic location does not include the application's name, so programs with different
    // names that use this function arrive at the same folder.
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("configurator"));
}

QStringList Program_settings::search_paths()
{
    // applicationDirPath() needs an application object; before one exists the current folder
    // stands in for it.
    const QString dir =
        QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    // This entry does not depend on the platform's folders, so the list is never empty and
    // default_path() can take its first element.
    QStringList paths{QDir(dir).filePath(QStringLiteral("configurator.ini"))};
    // The user's folder ($XDG_CONFIG_HOME, ~/.config) first, then the system's ($XDG_CONFIG_DIRS,
    // /etc/xdg): an installed program has no writable folder of its own.
    for (const QString &config_dir :
         QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation))
        paths << QDir(config_dir).filePath(QStringLiteral("configurator/configurator.ini"));
    return paths;
}

QString Program_settings::default_path()
{
    // The path is returned even if nothing is there; instance() examines it, so a mistyped name is
    // reported instead of passed over for another file.
    const QString from_env = qEnvironmentVariable("CONFIGURATOR_SETTINGS");
    if (!from_env.isEmpty())
        return from_env;
    const QStringList paths = search_paths();
    for (const QString &path : paths)
        if (QFileInfo(path).isFile())
            return path;
    // No candidate exists: load() finds nothing at this path and keeps the defaults.
    return paths.first();
}

const Program_settings &Program_settings::instance()
{
    // The lock is held while loading, so two threads making the first call load only once. The
    // mutex is not recursive: load() and whatever it calls must not use instance().
    std::lock_guard<std::mutex> guard(instance_mutex);
    if (!current) {
        const QString path = default_path();
        // Only a path from the environment is examined; a searched path may be absent without that
        // being a problem.
        const QStringList problems = qEnvironmentVariableIsEmpty("CONFIGURATOR_SETTINGS")
                                         ? QStringList()
                                         : named_file_problems(path);
        // A named file with a problem is not read at all, and the process runs on the defaults.
        current = std::make_unique<Program_settings>(problems.isEmpty() ? load(path)
                                                                        : Program_settings());
        current->errors = problems + current->errors;
        for (const QString &error : current->errors)
            qWarning("%s: %s", qPrintable(path), qPrintable(error));
    }
    return *current;
}

void Program_settings::set_instance(const Program_settings &settings)
{
    std::lock_guard<std::mutex> guard(instance_mutex);
    // The object is copied, and its errors are not logged here; instance() logs only what it
    // loaded itself.
    current = std::make_unique<Program_settings>(settings);
}

std::optional<Signing_key> Program_settings::parse_signing_key(const QString &text)
{
    // The pattern is needed because toUInt() in base 16 would also take shorter words and a "0x"
    // prefix. Eight digits always fit 32 bits, so the conversion below cannot fail: "0000001F"
    // gives 31.
    static const QRegularExpression word_pattern(QStringLiteral("^[0-9A-Fa-f]{8}$"));
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.size() != 4)
        return std::nullopt;
    Signing_key key{};
    for (int i = 0; i < 4; ++i) {
        if (!word_pattern.match(words[i]).hasMatch())
            return std::nullopt;
        key[size_t(i)] = words[i].toUInt(nullptr, 16);
    }
    return key;
}

bool Program_settings::is_valid_pin(const QString &pin)
{
    // The PIN is judged as text, so leading zeros count: "0042" passes and "42" does not.
    static const QRegularExpression pin_pattern(QStringLiteral("^[0-9]{4}$"));
    return pin_pattern.match(pin).hasMatch();
}
