#pragma once

#include "program_settings.h"

#include <QString>

#include <optional>

class Device_config;

// Settings files (*.zsf): the signed settings image, byte for byte what a settings upload
// sends, so a saved file could be uploaded unchanged. Reading and checking a file before it
// is applied is Transfer_guard's, shared with the command line.
class settings_file
{
public:
    enum class Result {
        ok,
        no_signing_key, // nothing was opened or written
        cannot_open,
        not_regular,  // a device, FIFO or folder: refused and left as it is
        cannot_write, // the previous file, if any, is left as it was
    };

    // Builds and signs the image of `record` and replaces the file with it.
    static Result save(const QString &path, Device_config &record,
                       const std::optional<Signing_key> &key);
    // Applies every record after the signature and header that the registry holds with the
    // same length; each other record is logged and skipped.
    static void apply(const QByteArray &image, Device_config &record);
};
