#include "settings_image_command.h"

#include "program_settings.h"
#include "settings_catalogue.h"
#include "settings_text.h"
#include "transfer_guard.h"
#include "user_file.h"

namespace
{

constexpr char usage_text[] =
    "Usage: configurator-cli settings-image TEXT OUT\n"
    "Turns settings as text (see settings-text) into a settings file (.zsf) signed with the\n"
    "signing/key of the program settings. A line the settings pages would not take (a setting\n"
    "the unit type lacks, a wrong length, a value out of range) is refused with its number and\n"
    "nothing is written. OUT is a regular file or a new name.\n";

constexpr qint64 max_text_size = 4 * 1024 * 1024;

int run_settings_image(const cli_global_options &, const QByteArrayList &args)
{
    if (args.size() != 2)
        return command_usage_error(settings_image_command, QStringLiteral("needs TEXT and OUT"));
    const QString text_path = QString::fromLocal8Bit(args[0]);
    const QString out_path = QString::fromLocal8Bit(args[1]);
    const std::optional<Signing_key> key = Program_settings::instance().signing_key;
    if (!key)
        return command_failure(settings_image_command,
                               QStringLiteral("signing/key is not set in the program settings: "
                                              "a settings file cannot be signed"));
    QByteArray text;
    if (const User_file::Problem problem = User_file::read(text_path, max_text_size, text);
        problem != User_file::Problem::none)
        return command_failure(settings_image_command,
                               Transfer_guard::file_text(problem, text_path));
    if (const User_file::Problem problem = User_file::check_writable(out_path);
        problem != User_file::Problem::none)
        return command_failure(settings_image_command,
                               Transfer_guard::file_text(problem, out_path));

    QString error;
    const QByteArray image = settings_text::to_image(QString::fromUtf8(text), *key,
                                                     Settings_catalogue::embedded(), error);
    if (image.isEmpty())
        return command_failure(settings_image_command,
                               QStringLiteral("%1: %2").arg(text_path, error));
    if (const User_file::Problem problem = User_file::write(out_path, image);
        problem != User_file::Problem::none)
        return command_failure(settings_image_command,
                               Transfer_guard::file_text(problem, out_path));
    return 0;
}

} // namespace

const cli_command settings_image_command = {
    "settings-image",   "turn settings as text into a settings file (.zsf)", usage_text, false,
    run_settings_image,
};
