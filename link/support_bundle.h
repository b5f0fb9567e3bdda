#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>

#include <cstdint>
#include <optional>

class Device_config;
class Secret_scrubber;
class Settings_catalogue;

// What support needs to diagnose a unit from one file, without a customer's PIN or password:
// the program and the unit (versions, identity, how it was reached), its settings as text and
// their difference from its latest settings history entry, every live value the state pages
// show, the LOG when read, the recent status texts and the program settings, and a manifest
// that lists every file and every value masked.
//
// Composed here for both front ends, which only gather what they alone know (how the unit was
// reached, the LOG, the status texts). Masked are the secret settings fields (whole, or all but
// the last two characters), the secret keys of the program settings, and every occurrence of
// any of those values anywhere else, in the forms Secret_scrubber knows. File names inside the
// archive are the program's own, never a unit's.
class Support_bundle
{
    Q_DECLARE_TR_FUNCTIONS(Support_bundle)
public:
    enum class Part : uint8_t {
        summary,
        settings,
        settings_diff,
        live_values,
        log,
        status_history,
        program_settings,
        manifest,
    };
    enum class Settings_from : uint8_t { none, unit, file, new_settings };
    enum class How : uint8_t { whole, last_two_kept };

    struct Input {
        QDateTime at = QDateTime::currentDateTime();
        int language = 0;            // of captions and page names: 0 Russian, 1 English
        QString program;             // "window", "command line"
        QString connection;          // how the unit is reached; empty: no unit
        Settings_from settings_from = Settings_from::none;
        QString settings_origin;     // "read from the unit at 14:30:05", a file's name
        int unwritten_edits = 0;     // settings changed on the pages and not written
        std::optional<QString> can_info; // the CAN processor's information; nothing: not read
        std::optional<QString> log;      // the unit's LOG; nothing: not read
        QString log_missing_reason;      // why there is no LOG, for the manifest
        QStringList status_history;      // oldest first, each with its time
        QStringList unread_parts;        // what could not be read from the unit, and why
        QStringList more_secrets;        // values given by hand (a PIN typed or on the command line)
        QString program_settings_path;   // empty: the program's own settings file
        QString data_folder;             // of the settings history; empty: the program's
    };
    struct File {
        QString name;
        Part part = Part::summary;
        QByteArray bytes;
    };
    struct Masked {
        QString what; // "Безопасность: Пин-код доступа к устройству (3251/0)", "signing/key"
        How how = How::whole;
        bool empty = false; // nothing to hide: the field holds no value
    };
    struct Left_out {
        Part part = Part::summary;
        QString why;
    };

    static Support_bundle compose(Device_config &record, const Input &input);

    const QVector<File> &files() const { return collected; }
    const QVector<Masked> &masked_fields() const { return fields_masked; }
    const QStringList &masked_keys() const { return keys_masked; }
    const QVector<Left_out> &left_out() const { return files_left_out; }
    // "file: label" -> occurrences replaced in the text of the files.
    const QStringList &replacements() const { return replacements_made; }

    // The archive: every file, the manifest last.
    QByteArray zip() const;

    // What a file holds, for the window's preview (translated).
    static QString part_text(Part part);
    static QString how_text(How how);
    // A name for the archive: "861234567890123_2026-12-15_support.zip".
    static QString suggested_name(const QString &imei, const QDate &day);

private:
    void add(const QString &name, Part part, const QByteArray &bytes);
    void leave_out(Part part, const QString &why);
    void add_settings(Device_config &record, const Input &input, const Settings_catalogue &c,
                      Secret_scrubber &scrubber);
    void add_history_diff(Device_config &record, const QByteArray &stream, const Input &input,
                          const Settings_catalogue &c, Secret_scrubber &scrubber);
    void add_program_settings(const Input &input, Secret_scrubber &scrubber);
    void scrub(const Secret_scrubber &scrubber);
    QByteArray manifest(const Secret_scrubber &scrubber) const;

    QVector<File> collected;
    QVector<Masked> fields_masked;
    QStringList keys_masked;
    QVector<Left_out> files_left_out;
    QStringList replacements_made;
    QDateTime made_at;
};
