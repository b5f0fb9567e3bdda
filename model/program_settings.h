#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>

using Signing_key = std::array<uint32_t, 4>;

// The program's own settings, read once at start-up from an INI file (default_path() says
// which). Secrets held here (signing key, PINs, the CAN-LOG password and cookies) are never
// logged or shown.
class Program_settings
{
public:
    QString default_pin; // empty: none
    QString serial_port; // empty: search by USB vendor/product id
    QString relay_default_address = QStringLiteral("127.0.0.1");
    std::optional<Signing_key> signing_key;
    QString canlog_address;
    uint16_t canlog_port = 80;
    QString canlog_host;
    QString canlog_login;
    QString canlog_password;
    QString canlog_cookie_mailplan;
    QString canlog_cookie_phpsessid;
    bool labels_show_buttons = false; // the printer and label buttons, for a production line
    bool verify_after_write = true;   // read the settings back after an upload and compare
    // Where the settings history and the last connection are kept; empty: the user's data
    // folder (data_folder() says which).
    QString history_folder;
    int history_keep = 100; // settings files kept per unit; 0 keeps none

    // Problems found while reading, each naming its key (never its value).
    QStringList errors;

    static Program_settings load(const QString &ini_path);
    // CONFIGURATOR_SETTINGS when set, else the first existing file of search_paths(), else the
    // first of them (which then gives the defaults).
    static QString default_path();
    // configurator.ini beside the executable, then configurator/configurator.ini in the user's
    // and the system's configuration folders.
    static QStringList search_paths();
    // The settings of this process, loaded from default_path() on first use.
    static const Program_settings &instance();
    // Replaces what instance() returns (tests, and the command-line tool's options).
    static void set_instance(const Program_settings &settings);

    // "k0 k1 k2 k3", each 8 hexadecimal digits, separated by blanks.
    static std::optional<Signing_key> parse_signing_key(const QString &text);
    static bool is_valid_pin(const QString &pin);
    // history_folder, or "configurator" in the user's data folder.
    QString data_folder() const;
};
