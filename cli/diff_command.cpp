#include "diff_command.h"

#include "cli_session.h"
#include "device_config.h"
#include "program_settings.h"
#include "settings_catalogue.h"
#include "settings_diff.h"
#include "settings_image.h"
#include "transfer_guard.h"
#include "usb_handler.h"

#include <cstdio>

namespace
{

constexpr char usage_text[] =
    "Usage: configurator-cli [--serial PORT | --relay HOST:PORT --unit ID] [--pin PIN] "
    "diff FILE\n"
    "Reads the unit's settings and prints what the settings file (.zsf) would change, one\n"
    "line per setting: setting, page, caption, the unit's value and the file's value, tab-\n"
    "separated, values as the settings pages show them. Exit status: 0 no difference,\n"
    "1 differences, 2 trouble (usage, file, link).\n";

constexpr int trouble = 2;

void print_rows(const QVector<Settings_difference> &rows)
{
    std::printf("setting\tpage\tcaption\tunit\tfile\n");
    for (const Settings_difference &row : rows) {
        const QString setting =
            row.offset ? QStringLiteral("%1/%2+%3").arg(row.id).arg(row.subid).arg(row.offset)
                       : QStringLiteral("%1/%2").arg(row.id).arg(row.subid);
        const QString line =
            QStringList{setting, row.page, row.caption, row.unit_value, row.file_value}.join(
                QLatin1Char('\t'));
        std::printf("%s\n", line.toUtf8().constData());
    }
}

int run_diff(const cli_global_options &options, const QByteArrayList &args)
{
    if (args.size() != 1)
        return command_usage_error(diff_command, QStringLiteral("needs FILE"));
    if (const QString problem = Cli_session::target_problem(options); !problem.isEmpty())
        return command_usage_error(diff_command, problem);
    const Transfer_guard::Settings_file file = Transfer_guard::read_settings_file(
        QString::fromLocal8Bit(args[0]), Program_settings::instance().signing_key);
    if (!file.refusal.isEmpty()) {
        command_failure(diff_command, file.refusal);
        return trouble;
    }
    if (!file.doubt.isEmpty()) // comparing writes nothing; the reader should still know
        std::fprintf(stderr, "configurator-cli diff: %s\n", file.doubt.toLocal8Bit().constData());

    Cli_session session(options);
    if (!session.connect_unit()) {
        session.fail(diff_command);
        return trouble;
    }
    session.show_progress(true);
    session.worker().on_download_settings();
    session.finish_pass();
    session.show_progress(false);
    if (!session.settings_received()) {
        session.fail(diff_command);
        return trouble;
    }
    Device_config &record = Device_config::shared();
    uint8_t unit_type = 0;
    record.copy_out(record.live_storage(live_param::unit_type), &unit_type, 1);
    const QVector<Settings_difference> rows = settings_diff::compare(
        record.build_settings_stream(), file.image.mid(settings_image::stream_offset), unit_type,
        options.language == QLatin1String("en") ? 1 : 0, Settings_catalogue::embedded());
    session.disconnect_unit(); // its status lines come before the rows and the verdict
    print_rows(rows);
    std::fflush(stdout);
    std::fprintf(stderr, "configurator-cli diff: %d settings differ\n", int(rows.size()));
    return rows.isEmpty() ? 0 : 1;
}

} // namespace

const cli_command diff_command = {
    "diff", "compare a settings file (.zsf) with the unit's settings", usage_text, true, run_diff,
};
