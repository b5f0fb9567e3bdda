#include "settings_new_command.h"

#include "option_scanner.h"
#include "program_settings.h"
#include "settings_catalogue.h"
#include "settings_defaults.h"
#include "settings_image.h"
#include "settings_text.h"
#include "transfer_guard.h"
#include "user_file.h"

#include <QFileInfo>

namespace
{

constexpr char usage_text[] =
    "Usage: configurator-cli [--lang ru|en] settings-new [--access-pin PIN] TYPE FILE\n"
    "Writes new settings for units of type TYPE, made without a unit: every setting of the\n"
    "type at the value the settings pages show for an empty one (zero, the least a number\n"
    "takes, the first entry of a list, a server's \"use PIN\" switch off). FILE ending in .txt\n"
    "gets them as text (see settings-text); any other FILE a settings file (.zsf) signed with\n"
    "the signing/key of the program settings. FILE is a regular file or a new name.\n"
    "  --access-pin PIN   the unit's access PIN in them, four digits (default: link/default_pin\n"
    "                     of the program settings)\n"
    "Exit status: 0 written, 1 not written, 2 usage error.\n";

struct New_request {
    uint8_t unit_type = 0;
    QString file;
    QString access_pin;
    int operands = 0;
};

QString take_operand(const QByteArray &operand, New_request &r)
{
    switch (r.operands++) {
    case 0: {
        int type = 0;
        if (!Option_scanner::parse_int(operand, 0, 255, type) ||
            !Settings_catalogue::embedded().has_unit_type(uint8_t(type)))
            return QStringLiteral("TYPE takes a known unit type, not \"%1\"")
                .arg(QString::fromLocal8Bit(operand));
        r.unit_type = uint8_t(type);
        return QString();
    }
    case 1:
        r.file = QString::fromLocal8Bit(operand);
        return QString();
    default:
        return QStringLiteral("takes TYPE and FILE");
    }
}

QString parse(const QByteArrayList &args, New_request &r)
{
    r.access_pin = Program_settings::instance().default_pin;
    Option_scanner scanner(
        [&r](const QByteArray &operand) { return take_operand(operand, r); },
        [&r](const QByteArray &name, const QByteArray &value) {
            if (name != "--access-pin")
                return QStringLiteral("unknown option \"%1\"").arg(QString::fromLocal8Bit(name));
            r.access_pin = QString::fromLocal8Bit(value);
            if (!Program_settings::is_valid_pin(r.access_pin))
                return QStringLiteral("--access-pin takes four digits");
            return QString();
        });
    if (const QString error = scanner.scan(args); !error.isEmpty())
        return error;
    if (r.operands < 2)
        return QStringLiteral("needs TYPE and FILE");
    // Without one no unit could take the file, nor could settings-image read its text back.
    if (!Program_settings::is_valid_pin(r.access_pin))
        return QStringLiteral("needs --access-pin: link/default_pin is not set in the program "
                              "settings");
    return QString();
}

// What goes into FILE: the text form for a .txt name, else the signed image; empty with
// `error` set when it cannot be made.
QByteArray contents(const New_request &request, int language, QString &error)
{
    const QByteArray stream = settings_defaults::stream(request.unit_type, request.access_pin);
    if (QFileInfo(request.file).suffix().compare(QLatin1String("txt"), Qt::CaseInsensitive) == 0) {
        const std::optional<QString> text = settings_text::from_stream(
            stream, language, Settings_catalogue::embedded(), request.unit_type);
        return text ? text->toUtf8() : QByteArray();
    }
    const std::optional<Signing_key> key = Program_settings::instance().signing_key;
    if (!key) {
        error = QStringLiteral("signing/key is not set in the program settings: a settings "
                               "file cannot be signed (a FILE ending in .txt gets the text)");
        return QByteArray();
    }
    return settings_image::sign(settings_image::header("SETTINGS") + stream, *key);
}

int run_settings_new(const cli_global_options &options, const QByteArrayList &args)
{
    New_request request;
    if (const QString error = parse(args, request); !error.isEmpty())
        return command_usage_error(settings_new_command, error);
    if (const User_file::Problem problem = User_file::check_writable(request.file);
        problem != User_file::Problem::none)
        return command_failure(settings_new_command,
                               Transfer_guard::file_text(problem, request.file));
    QString error;
    const QByteArray bytes =
        contents(request, options.language == QLatin1String("en") ? 1 : 0, error);
    if (bytes.isEmpty())
        return command_failure(settings_new_command,
                               error.isEmpty() ? QStringLiteral("the settings cannot be made")
                                               : error);
    if (const User_file::Problem problem = User_file::write(request.file, bytes);
        problem != User_file::Problem::none)
        return command_failure(settings_new_command,
                               Transfer_guard::file_text(problem, request.file));
    return 0;
}

} // namespace

const cli_command settings_new_command = {
    "settings-new",
    "new settings of a unit type, without a unit (.zsf, or .txt as text)",
    usage_text,
    false,
    run_settings_new,
    nullptr,
    true, // --access-pin takes a value; options are never taken for FILE
};
