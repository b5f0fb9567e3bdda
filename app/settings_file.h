#pragma once

#include "program_settings.h"

#include <QString>

#include <optional>

class Device_config;

// Settings files (*.zsf): the signed settings image, byte for byte what a settings upload
// sends, so a saved file could be uploaded unchanged.
class settings_file
{
public:
    enum class Result {
        ok,
        no_signing_key, // nothing was opened or written
        cannot_open,
        cannot_write, // the previous file, if any, is left as it was
    };

    // Builds and signs the image of `record` and replaces the file with it.
    static Result save(const QString &path, Device_config &record,
                       const std::optional<Signing_key> &key);
    // Applies every record after the first 24 bytes (which are not examined) that the
    // registry holds with the same length; each other record is logged and skipped.
    static Result load(const QString &path, Device_config &record);
};
