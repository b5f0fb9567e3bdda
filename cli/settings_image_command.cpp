#include "settings_image_command.h"

#include "option_scanner.h"
#include "program_settings.h"
#include "settings_catalogue.h"
#include "settings_text.h"
#include "transfer_guard.h"
#include "user_file.h"
#include "utf8_text.h"

#include <QFileInfo>

namespace
{

constexpr char usage_text[] =
    "Usage: configurator-cli settings-image TEXT OUT\n"
    "Turns settings as text (see settings-text) into a settings file (.zsf) signed with the\n"
    "signing/key of the program settings. The whole text is refused, with the number of the\n"
    "line and nothing written, for a setting the unit type lacks, a wrong length, a value the\n"
    "settings pages would not take or that breaks a setting rule (server address, PIN, phone\n"
    "number, geozone latitude and longitude; also when written as hex:), a setting named but\n"
    "not given whole, an unknown escape in a text (only \\\", \\\\ and \\xNN are known) and a\n"
    "zero byte. OUT is a regular file or a new name, never TEXT itself.\n"
    "Exit status: 0 written, 1 refused or not written, 2 usage error.\n";

// A text of more than 4 MiB is refused by the read.
constexpr qint64 max_text_size = 4 * 1024 * 1024;

// The text as UTF-8, whole: its zero bytes stay in it (and are refused with their line), and
// bytes that are not UTF-8 are refused here with theirs.
QString decode(const QByteArray &bytes, QString &error)
{
    int bad_line = 0;
    if (const std::optional<QString> text = utf8_text::decode(bytes, &bad_line))
        return *text;
    error = QStringLiteral("line %1: not UTF-8 text").arg(bad_line);
    return QString();
}

bool same_file(const QString &a, const QString &b)
{
    const QFileInfo first(a), second(b);
    // canonicalFilePath resolves links and "..", so two spellings of one file compare equal. It is
    // empty for a missing file, hence the exists test: without it, a missing TEXT and a new OUT
    // would pass for the same file.
    return second.exists() && first.canonicalFilePath() == second.canonicalFilePath();
}

// TEXT and OUT; options are refused rather than taken for file names.
QString parse(const QByteArrayList &args, QStringList &paths)
{
    Option_scanner scanner(
        [&paths](const QByteArray &operand) {
            paths << QString::fromLocal8Bit(operand);
            return QString();
        },
        [](const QByteArray &name, const QByteArray &) {
            return QStringLiteral("unknown option \"%1\"").arg(QString::fromLocal8Bit(name));
        });
    if (const QString error = scanner.scan(args); !error.isEmpty())
        return error;
    // Must come before same_file, which needs both paths to be there.
    if (paths.size() != 2)
        return QStringLiteral("needs TEXT and OUT");
    if (same_file(paths[0], paths[1]))
        return QStringLiteral("OUT is TEXT itself: the text would be replaced by its settings "
                              "file");
    return QString();
}

int run_settings_image(const cli_global_options &, const QByteArrayList &args)
{
    QStringList paths;
    if (const QString error = parse(args, paths); !error.isEmpty())
        return command_usage_error(settings_image_command, error);
    const QString &text_path = paths[0];
    const QString &out_path = paths[1];
    const std::optional<Signing_key> key = Program_settings::instance().signing_key;
    if (!key)
        return command_failure(settings_image_command,
                               QStringLiteral("signing/key is not set in the program settings: "
                                              "a settings file cannot be signed"));
    QByteArray bytes;
    if (const User_file::Problem problem = User_file::read(text_path, max_text_size, bytes);
        problem != User_file::Problem::none)
        return command_failure(settings_image_command,
                               Transfer_guard::file_text(problem, text_path));
    // Tested before the text is decoded, so an unusable OUT is reported ahead of any mistake in
    // the text.
    if (const User_file::Problem problem = User_file::check_writable(out_path);
        problem != User_file::Problem::none)
        return command_failure(settings_image_command,
                               Transfer_guard::file_text(problem, out_path));

    QString error;
    const QString text = decode(bytes, error);
    // error decides here and not text, because an empty input decodes to an empty text without an
    // error. In that case to_image still gets to judge it.
    const QByteArray image =
        error.isEmpty() ? settings_text::to_image(text, *key, Settings_catalogue::embedded(), error)
                        : QByteArray();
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
    "settings-image",
    "turn settings as text into a settings file (.zsf)",
    usage_text,
    false,
    run_settings_image,
    nullptr,
    true, // options are refused, never taken for TEXT or OUT
};
