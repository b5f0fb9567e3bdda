/*
 * Prints a settings file as text on standard output. parse fills a Text_request, then
 * Transfer_guard reads the file and returns either a refusal, which ends the command, or at most a
 * doubt, which is only shown. The bytes from stream_offset on go to settings_text, which renders
 * them for the language and unit type. Warnings go to standard error, so redirected output holds
 * the settings text alone.
 */
#include "settings_text_command.h"

#include "option_scanner.h"
#include "program_settings.h"
#include "settings_catalogue.h"
#include "settings_image.h"
#include "settings_text.h"
#include "transfer_guard.h"

#include <cstdio>

namespace
{

constexpr char usage_text[] =
    "Usage: configurator-cli [--lang ru|en] settings-text [--unit-type N] FILE\n"
    "Prints the settings of a settings file (.zsf) as text, one line per field in the form\n"
    "the settings pages show it, with the page and caption as a comment. settings-image turns\n"
    "such a text back into a settings file.\n"
    "The unit type is the one whose settings the file holds exactly; a file with only some\n"
    "settings is read as the type that has every one of them and the fewest others, and the\n"
    "text names each type that has them all in a comment.\n"
    "  --unit-type N   read the file as settings of unit type N\n"
    "Exit status: 0 printed, 1 the file cannot be read, 2 usage error.\n";

struct Text_request {
    QString file;
    // Unset without --unit-type, which leaves the choice of type to settings_text.
    std::optional<uint8_t> unit_type;
};

QString parse(const QByteArrayList &args, Text_request &r)
{
    Option_scanner scanner(
        [&r](const QByteArray &operand) {
            // A file name already stored means that this is a second operand.
            if (!r.file.isEmpty())
                return QStringLiteral("takes one FILE");
            r.file = QString::fromLocal8Bit(operand);
            return QString();
        },
        [&r](const QByteArray &name, const QByteArray &value) {
            int type = 0;
            if (name != "--unit-type")
                return QStringLiteral("unknown option \"%1\"").arg(QString::fromLocal8Bit(name));
            // The range test must come first: it makes the cast to uint8_t exact, where 256 would
            // otherwise turn into type 0.
            if (!Option_scanner::parse_int(value, 0, 255, type) ||
                !Settings_catalogue::embedded().has_unit_type(uint8_t(type)))
                return QStringLiteral("--unit-type takes a known unit type, not \"%1\"")
                    .arg(QString::fromLocal8Bit(value));
            r.unit_type = uint8_t(type);
            return QString();
        });
    if (const QString error = scanner.scan(args); !error.isEmpty())
        return error;
    return r.file.isEmpty() ? QStringLiteral("needs FILE") : QString();
}

int run_settings_text(const cli_global_options &options, const QByteArrayList &args)
{
    Text_request request;
    if (const QString error = parse(args, request); !error.isEmpty())
        return command_usage_error(settings_text_command, error);
    // The key is handed on even when it is not set; unlike settings-image, this command signs
    // nothing and does not insist on one.
    const Transfer_guard::Settings_file file =
        Transfer_guard::read_settings_file(request.file, Program_settings::instance().signing_key);
    if (!file.refusal.isEmpty())
        return command_failure(settings_text_command, file.refusal);
    if (!file.doubt.isEmpty()) // reading does no harm; the reader should still know
        std::fprintf(stderr, "configurator-cli settings-text: %s\n",
                     file.doubt.toLocal8Bit().constData());
    // Every value other than "en", an empty one included, selects language 0.
    const int language = options.language == QLatin1String("en") ? 1 : 0;
    const std::optional<QString> text =
        settings_text::from_stream(file.image.mid(settings_image::stream_offset), language,
                                   Settings_catalogue::embedded(), request.unit_type);
    if (!text)
        return command_failure(settings_text_command, QStringLiteral("the file is damaged"));
    const QByteArray utf8 = text->toUtf8();
    std::fwrite(utf8.constData(), 1, size_t(utf8.size()), stdout);
    // Output is buffered, so a full disk may show only at the flush; its failure becomes exit
    // status 1.
    return std::fflush(stdout) == 0 ? 0 : 1;
}

} // namespace

const cli_command settings_text_command = {
    "settings-text",
    "print a settings file (.zsf) as text",
    usage_text,
    false,
    run_settings_text,
    nullptr,
    true, // --unit-type takes a value
};
