#include "settings_text_command.h"

#include "program_settings.h"
#include "settings_catalogue.h"
#include "settings_image.h"
#include "settings_text.h"
#include "transfer_guard.h"

#include <cstdio>

namespace
{

constexpr char usage_text[] =
    "Usage: configurator-cli [--lang ru|en] settings-text FILE\n"
    "Prints the settings of a settings file (.zsf) as text, one line per field in the form\n"
    "the settings pages show it, with the page and caption as a comment. settings-image turns\n"
    "such a text back into a settings file.\n";

int run_settings_text(const cli_global_options &options, const QByteArrayList &args)
{
    if (args.size() != 1)
        return command_usage_error(settings_text_command, QStringLiteral("needs FILE"));
    const Transfer_guard::Settings_file file = Transfer_guard::read_settings_file(
        QString::fromLocal8Bit(args[0]), Program_settings::instance().signing_key);
    if (!file.refusal.isEmpty())
        return command_failure(settings_text_command, file.refusal);
    if (!file.doubt.isEmpty()) // reading does no harm; the reader should still know
        std::fprintf(stderr, "configurator-cli settings-text: %s\n",
                     file.doubt.toLocal8Bit().constData());
    const int language = options.language == QLatin1String("en") ? 1 : 0;
    const std::optional<QString> text = settings_text::from_stream(
        file.image.mid(settings_image::stream_offset), language, Settings_catalogue::embedded());
    if (!text)
        return command_failure(settings_text_command, QStringLiteral("the file is damaged"));
    const QByteArray utf8 = text->toUtf8();
    std::fwrite(utf8.constData(), 1, size_t(utf8.size()), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

} // namespace

const cli_command settings_text_command = {
    "settings-text", "print a settings file (.zsf) as text", usage_text, false, run_settings_text,
};
