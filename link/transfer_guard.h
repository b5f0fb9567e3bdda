#pragma once

#include "program_settings.h"
#include "settings_image.h"
#include "user_file.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QString>

#include <optional>

class Device_config;

// The rules that protect a unit and the user's files, in one place: the main window, the
// command line and the worker all ask here before a settings file is used, before settings
// are uploaded and before a firmware file is sent. Every refusal comes with its reason as a
// translated text; an empty text means "go ahead".
class Transfer_guard
{
    Q_DECLARE_TR_FUNCTIONS(Transfer_guard)

public:
    // 16-bit chunk count of 485-byte upload chunks: no larger file can be described.
    static constexpr qint64 max_firmware_size = 485LL * 65534;

    // A settings file read and checked for loading.
    struct Settings_file {
        QByteArray image;
        User_file::Problem file_problem = User_file::Problem::none;
        QString refusal; // the file cannot be used at all
        QString doubt;   // well formed, but its signature is not ours: the user decides
        int records = 0;
    };
    static Settings_file read_settings_file(const QString &path,
                                            const std::optional<Signing_key> &key);

    // Why the record must not be uploaded: never read or loaded (the access PIN is empty),
    // settings of the unit type that came neither from the unit nor from a settings file, or
    // values the unit would only misbehave on (each named, with what is wrong).
    static QString upload_refusal(Device_config &record);
    // Whether every setting of the unit type came from the unit or a settings file: without
    // that, the pages show defaults rather than the unit's settings.
    static bool holds_unit_settings(Device_config &record);

    // Why the record must not be saved as a settings file, for the same reasons: such a file
    // would later upload blanks or zeros as if they were the unit's settings.
    static QString save_refusal(Device_config &record);

    // Why the CAN processor's firmware must not be fetched for the connected unit, nor sent to
    // it: the unit has no CAN processor, or the processor's information (what the firmware is
    // chosen by) has not been read from this unit.
    static QString can_update_refusal(Device_config &record);

    // Reads a firmware file: a regular, readable, non-empty file the upload can describe.
    // `problem`, when given, receives what was wrong with the file itself.
    static QString read_firmware(const QString &path, QByteArray &bytes,
                                 User_file::Problem *problem = nullptr);

    // The reason for a file problem, naming the file.
    static QString file_text(User_file::Problem problem, const QString &path);
    static QString image_text(const settings_image::Check &check);

    // The values of the record that break a setting rule, each named by its caption with
    // what is wrong; empty when every value is right.
    static QString invalid_values(Device_config &record);

private:
    // 0 while the texts are Russian, 1 once the English translation is installed.
    static int text_language();
};
