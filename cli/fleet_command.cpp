#include "fleet_command.h"

#include "fleet_add_command.h"
#include "fleet_control_command.h"
#include "fleet_report_command.h"
#include "fleet_status_command.h"
#include "fleet_store.h"
#include "fleet_work_command.h"
#include "provision_store.h"
#include "store_location.h"

#include <QFileInfo>

#include <cstdio>
#include <iterator>

namespace
{

constexpr char usage_text[] =
    "Usage: configurator-cli fleet COMMAND [ARGUMENTS]\n"
    "Campaigns that reach every unit behind the relay server, though each is there only now\n"
    "and then: a job per unit, waiting until the unit shows up, in waves that stop themselves\n"
    "on failures; several workers may share one PostgreSQL store.\n"
    "\n"
    "  fleet add CAMPAIGN.ini [--store S]\n"
    "        check the campaign file and store it with one job per target unit\n"
    "  fleet work --relay HOST:PORT [--store S] [--worker NAME] [--poll SECONDS] [--until-idle]\n"
    "             [--pin PIN]\n"
    "        run the jobs of units on the relay's list, fetched every --poll seconds\n"
    "        (default 10); Ctrl-C or SIGTERM lets running writes finish, gives the leases\n"
    "        back and stops; --until-idle stops once no job of an active campaign is\n"
    "        pending or running\n"
    "  fleet status [NAME] [--store S] [--json]\n"
    "        each campaign's state, waves, jobs per state and failures by reason\n"
    "  fleet pause|resume|cancel NAME [--store S]\n"
    "  fleet report NAME --csv FILE [--store S]\n"
    "        one row per unit: its job and its latest attempt's record\n"
    "\n"
    "  --store S   a SQLite file or postgresql://user@host:port/database (default: the\n"
    "              provisioning records' file in the user's data folder)\n"
    "Exit status: 0 done, 1 failed (the campaign file, the store, a campaign that cannot be\n"
    "paused or resumed now), 2 usage error.\n";

const Fleet_command::Command commands[] = {
    {"add", run_fleet_add},         {"work", run_fleet_work},
    {"status", run_fleet_status},   {"pause", run_fleet_pause},
    {"resume", run_fleet_resume},   {"cancel", run_fleet_cancel},
    {"report", run_fleet_report},
};

int run_fleet(const cli_global_options &options, const QByteArrayList &args)
{
    if (args.isEmpty())
        return Fleet_command::usage_error(QString(), QStringLiteral("no fleet command given"));
    if (args.first() == "-h" || args.first() == "--help" || args.first() == "help") {
        std::fputs(usage_text, stdout);
        return 0;
    }
    for (const Fleet_command::Command &command : commands)
        if (args.first() == command.name) {
            const bool work = args.first() == "work";
            if (!work && options.reaches_a_unit())
                return Fleet_command::usage_error(
                    QString::fromLatin1(command.name),
                    QStringLiteral("--serial, --relay, --unit and --pin go with fleet work only"));
            if (work && (!options.serial_port.isEmpty() || !options.unit_id.isEmpty()))
                return Fleet_command::usage_error(
                    QString::fromLatin1(command.name),
                    QStringLiteral("a worker reaches its units through --relay; --serial and "
                                   "--unit do not apply"));
            return command.run(options, args.mid(1));
        }
    return Fleet_command::usage_error(
        QString(), QStringLiteral("unknown fleet command \"%1\"").arg(QString::fromLocal8Bit(args.first())));
}

QString prefix(const QString &command)
{
    return command.isEmpty() ? QStringLiteral("configurator-cli fleet")
                             : QStringLiteral("configurator-cli fleet %1").arg(command);
}

} // namespace

Option_scanner Fleet_command::scanner(const QString &command, Arguments &arguments,
                                      Option_scanner::Option more)
{
    return Option_scanner(
        [&arguments, command](const QByteArray &operand) -> QString {
            if (!arguments.operand.isEmpty())
                return QStringLiteral("fleet %1 takes one %2")
                    .arg(command, command == QLatin1String("add") ? QStringLiteral("campaign file")
                                                                  : QStringLiteral("campaign"));
            arguments.operand = QString::fromLocal8Bit(operand);
            return QString();
        },
        [&arguments, more](const QByteArray &option, const QByteArray &value) -> QString {
            if (option == "--store") {
                arguments.store = QString::fromLocal8Bit(value);
                return QString();
            }
            if (more)
                return more(option, value);
            return QStringLiteral("unknown option \"%1\"").arg(QString::fromLocal8Bit(option));
        });
}

std::unique_ptr<Fleet_store> Fleet_command::open_store(const QString &command,
                                                        const QString &location, Missing missing)
{
    if (missing == Missing::refuse && !Store_location::is_address(location)) {
        const QString path = location.isEmpty() ? Provision_store::default_location() : location;
        if (!QFileInfo::exists(path)) {
            failure(command, QStringLiteral("no store at %1 (fleet add makes one)").arg(path));
            return nullptr;
        }
    }
    QString error;
    std::unique_ptr<Fleet_store> store = Fleet_store::open(location, &error);
    if (!store)
        failure(command, QStringLiteral("the store cannot be opened: %1").arg(error));
    return store;
}

QString Fleet_command::utc(const QDateTime &time)
{
    return time.isValid() ? time.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss 'UTC'"))
                          : QString();
}

int Fleet_command::failure(const QString &command, const QString &message)
{
    std::fprintf(stderr, "%s: %s\n", prefix(command).toLocal8Bit().constData(),
                 message.toLocal8Bit().constData());
    return 1;
}

int Fleet_command::usage_error(const QString &command, const QString &message)
{
    std::fprintf(stderr, "%s: %s\n%s", prefix(command).toLocal8Bit().constData(),
                 message.toLocal8Bit().constData(), usage_text);
    return 2;
}

void Fleet_command::print(const QString &line)
{
    std::fputs((line + QLatin1Char('\n')).toLocal8Bit().constData(), stdout);
    std::fflush(stdout);
}

const cli_command fleet_command = {
    "fleet", "campaigns that reach every unit behind the relay, in waves (add, work, status, ...)",
    usage_text, true, run_fleet, nullptr, true,
};
