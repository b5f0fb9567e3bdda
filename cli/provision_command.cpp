/*
 * Runs a provisioning recipe from the command line. The arguments are parsed, the recipe loaded,
 * the record store opened and the station name taken, in that order, and each failure returns
 * before a Provision_run exists. The run then gets its targets and works inside a local event loop
 * until it emits finished, whose result decides the exit status. Progress and the closing summary
 * go to standard output, problems to standard error.
 */
#include "provision_command.h"

#include "cli_session.h"
#include "interrupt_watch.h"
#include "option_scanner.h"
#include "peer_text.h"
#include "program_settings.h"
#include "provision_progress.h"
#include "provision_recipe.h"
#include "provision_run.h"
#include "provision_store.h"
#include "station_name.h"

#include <QEventLoop>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

namespace
{

constexpr char usage_text[] =
    "Usage: configurator-cli provision RECIPE [--relay HOST:PORT --units all|ID,... [--wait] |\n"
    "                        --serial PORT,PORT,...] [--store S] [--station NAME] [--again]\n"
    "                        [--pin PIN] [--lang ru|en]\n"
    "Takes every unit through the recipe (an INI file; see the README): connect and authorise,\n"
    "identify (unit type, IMEI, firmware), firmware when the unit's differs, settings (the\n"
    "template over the unit's own, kept settings left as they are, verified by read-back), CAN\n"
    "update, checks of live values, label. Up to the recipe's `parallel` units run at once; a\n"
    "failed unit is retried from its first step. Every unit's run is recorded in the store.\n"
    "Without --relay or --serial the recipe's [station] names the targets.\n"
    "\n"
    "  --relay HOST:PORT    units behind the relay server, with --units: all (every unit on its\n"
    "                       list) or the ids, separated by commas\n"
    "  --wait               keep watching the server's list and provision each unit as it\n"
    "                       appears, until all are done or the recipe's deadline passes\n"
    "  --serial PORTS       serial ports by their stable path (/dev/serial/by-path/...),\n"
    "                       separated by commas\n"
    "  --store S            a SQLite file or postgresql://user@host:port/database (overrides\n"
    "                       the recipe's [run] store)\n"
    "  --station NAME       the name claims and records give this station (default: the\n"
    "                       host's name and a suffix kept in the data folder)\n"
    "  --again              provision units the store already has as done\n"
    "Progress: on a terminal one live line per unit; otherwise one line per step. Ctrl-C (or\n"
    "SIGTERM) starts no new step, ends waits at once and lets running writes end; a second one\n"
    "ends at once.\n"
    "Exit status: 0 every unit provisioned (or done before) and every record stored, 1 some\n"
    "unit failed, was stopped, never started or was left to another station, a record was not\n"
    "stored, or the recipe or store was refused, 2 usage error.\n";

// Holds only what parse() reads from the command's own arguments; --relay, --serial and --pin
// arrive separately in cli_global_options. An empty `store` means the recipe's store is used.
struct Provision_options {
    QString recipe;
    QStringList units; // --units; "all" is an empty list with units_all set
    bool units_given = false;
    bool wait = false;
    QString store;
    QString station;
    bool again = false;
};

// Waits of tests that must not take the product's seconds.
int test_bound(const char *variable, int otherwise)
{
    // An unset, non-numeric, zero or negative variable gives `otherwise`: "250" yields 250, while
    // "0" and "abc" yield the default.
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue(variable, &ok);
    return ok && ms > 0 ? ms : otherwise;
}

void print_problem(const QString &text)
{
    // Escaping keeps a control character inside the text from reaching the terminal as it is.
    std::fprintf(stderr, "configurator-cli provision: %s\n",
                 peer_text::escaped(text).toLocal8Bit().constData());
}

QString take_option(const QByteArray &name, const QByteArray &value, Provision_options &o)
{
    const QString text = QString::fromLocal8Bit(value);
    if (name == "--units") {
        // Set for "all" too: `units` stays empty both then and when --units is missing, and
        // choose_targets has to tell the two apart.
        o.units_given = true;
        // "12, 34," gives the ids "12" and "34". A lone "," gives none and is refused below, so
        // that it cannot pass for "all".
        if (text != QLatin1String("all"))
            for (const QString &id : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
                o.units << id.trimmed();
        if (text != QLatin1String("all") && o.units.isEmpty())
            return QStringLiteral("--units takes all or unit ids separated by commas");
    } else if (name == "--store") {
        o.store = text;
    } else if (name == "--station") {
        o.station = text.trimmed();
        if (o.station.isEmpty())
            return QStringLiteral("--station takes a name");
    } else {
        // A switch written with a value, such as "--again=1", ends here too, because the scanner
        // knows switches by their bare name only.
        return QStringLiteral("unknown option \"%1\"").arg(QString::fromLocal8Bit(name));
    }
    return QString();
}

QString parse(const QByteArrayList &args, Provision_options &o)
{
    Option_scanner scanner(
        [&o](const QByteArray &recipe) -> QString {
            // A recipe already stored marks this as the second operand.
            if (!o.recipe.isEmpty())
                return QStringLiteral("give one recipe only");
            o.recipe = QString::fromLocal8Bit(recipe);
            return QString();
        },
        [&o](const QByteArray &name, const QByteArray &value) {
            return take_option(name, value, o);
        });
    scanner.add_switch("--wait", [&o] { o.wait = true; });
    scanner.add_switch("--again", [&o] { o.again = true; });
    if (const QString error = scanner.scan(args); !error.isEmpty())
        return error;
    if (o.recipe.isEmpty())
        return QStringLiteral("needs RECIPE");
    return QString();
}

// The targets the command line names, else the recipe's [station]; an error text when they
// do not fit together.
QString choose_targets(const cli_global_options &global, const Provision_options &o,
                       const Provision_recipe &recipe, Provision_run &run)
{
    const bool relay = !global.relay_host.isEmpty();
    const bool serial = !global.serial_port.isEmpty();
    // main() has already refused --relay together with --serial, so at most one of the two flags
    // is true here.
    if (relay) {
        if (!o.units_given)
            return QStringLiteral("--relay needs --units all or --units ID,...");
        TServerAddress server;
        server.address = global.relay_host;
        server.port = global.relay_port;
        // An empty list stands for every unit on the server's list; the check above keeps a
        // forgotten --units from meaning that.
        run.set_relay_targets(server, o.units);
        return QString();
    }
    // From here on the command line has no --relay, so --units and --wait are refused even when
    // the recipe names a relay of its own.
    if (o.units_given || o.wait)
        return QStringLiteral("--units and --wait need --relay");
    if (serial) {
        run.add_serial_targets(global.serial_port.split(QLatin1Char(','), Qt::SkipEmptyParts));
        return QString();
    }
    // The recipe's relay is looked at before its serial ports, so a recipe that carries both uses
    // the relay.
    if (!recipe.station_relay.isEmpty()) {
        // Relies on the text having the form HOST:PORT: "host:7000" splits into the address "host"
        // and the port 7000.
        const int colon = recipe.station_relay.lastIndexOf(QLatin1Char(':'));
        TServerAddress server;
        server.address = recipe.station_relay.left(colon);
        server.port = quint16(recipe.station_relay.mid(colon + 1).toUInt());
        run.set_relay_targets(server, recipe.station_units);
        return QString();
    }
    if (!recipe.station_serial.isEmpty()) {
        run.add_serial_targets(recipe.station_serial);
        return QString();
    }
    return QStringLiteral("no units: give --relay HOST:PORT --units ... or --serial PORT,...");
}

int run_provision(const cli_global_options &global, const QByteArrayList &args)
{
    Provision_options o;
    const QString error = parse(args, o);
    // The scanner returns "help" through the same string as its errors, so this test must come
    // before the one for an error. main() answers --help itself unless a "--" stood before the
    // command's name.
    if (error == QLatin1String("help")) {
        std::fputs(usage_text, stdout);
        return 0;
    }
    if (!error.isEmpty())
        return command_usage_error(provision_command, error);
    // main() accepts --unit beside --relay for any command that uses a unit, so it has to be
    // turned down here.
    if (!global.unit_id.isEmpty())
        return command_usage_error(provision_command,
                                   QStringLiteral("--unit is for one unit; give --units"));
    if (const QString problem = Cli_session::pin_problem(global); !problem.isEmpty())
        return command_failure(provision_command, problem);

    // Every mistake of the recipe and the store is reported before any unit is touched.
    QString problem;
    const std::optional<Provision_recipe> recipe = Provision_recipe::load(o.recipe, &problem);
    if (!recipe) {
        std::fprintf(stderr, "%s\n", problem.toLocal8Bit().constData());
        return command_failure(provision_command, QStringLiteral("the recipe is refused; no "
                                                                 "unit was touched"));
    }
    const QString location = o.store.isEmpty() ? recipe->store : o.store;
    // Set before the store is opened. Without the variable the current timeout is handed back,
    // which changes nothing.
    Provision_store::set_sqlite_busy_timeout_ms(
        test_bound("CONFIGURATOR_STORE_BUSY_MS", Provision_store::sqlite_busy_timeout_ms()));
    const std::unique_ptr<Provision_store> store = Provision_store::open(location, &problem);
    if (!store)
        return command_failure(
            provision_command,
            QStringLiteral("the record store cannot be opened: %1").arg(problem));
    const std::unique_ptr<Station_name> station = Station_name::take(o.station, &problem);
    if (!station)
        return command_failure(provision_command, problem);

    Provision_run::Options options;
    options.unit.station = station->name();
    options.unit.timing = Cli_session::link_timing();
    options.unit.pin = global.pin;
    options.again = o.again;
    options.wait = o.wait;
    // The default already in `options` is passed as the fallback, so it stays unless the variable
    // holds a positive number.
    options.list_interval_ms =
        test_bound("CONFIGURATOR_LIST_INTERVAL_MS", options.list_interval_ms);
    options.store_retry_ms = test_bound("CONFIGURATOR_STORE_RETRY_MS", options.store_retry_ms);
    // Built from the recipe and the store, which are declared earlier and so are destroyed after
    // the run.
    Provision_run run(*recipe, *store, options);
    if (const QString wrong = choose_targets(global, o, *recipe, run); !wrong.isEmpty())
        return command_usage_error(provision_command, wrong);

    // Created before the run starts, so that it is in place for the first step. The isatty result
    // picks between live lines on a terminal and one line per step in a pipe or a file.
    Provision_progress progress(run, isatty(fileno(stdout)) != 0, stdout);
    QObject::connect(&run, &Provision_run::problem, &print_problem);
    // Stays false unless finished reports success, so a loop that ends in another way counts as a
    // failure.
    bool all_ok = false;
    QEventLoop loop;
    // With `loop` as the context object the connection ends when the loop is destroyed, so the
    // lambda cannot run on a dead loop.
    QObject::connect(&run, &Provision_run::finished, &loop, [&](bool result) {
        all_ok = result;
        loop.quit();
    });
    // Ctrl-C and SIGTERM alike: the first stops the run cleanly, a second ends it at once.
    {
        // stop() does not quit the loop here; the finished handler does, which gives running steps
        // time to end. The enclosing block drops the watch before the summary is printed.
        const Interrupt_watch interrupts([&run] { run.stop(); });
        // Started from inside the loop. If start() were called directly and emitted finished at
        // once, quit() would come before exec() and have no effect, and the command would wait
        // forever.
        QTimer::singleShot(0, &run, &Provision_run::start);
        loop.exec();
    }
    Provision_progress::Summary summary;
    summary.all_ok = all_ok;
    summary.store = store->description();
    summary.holders = run.holders();
    summary.not_stored = run.records_not_stored();
    summary.journal = run.journal_path();
    progress.print_summary(summary);
    return all_ok ? 0 : 1;
}

} // namespace

// The last `true` is reads_own_options: main() still takes the global options out, but passes
// everything else after the command's name on unparsed. That is why takes_flag can be null, as
// main() never gets to call it for this command.
const cli_command provision_command = {
    "provision",   "take every unit of a line or a fleet through a provisioning recipe",
    usage_text,    true,
    run_provision, nullptr,
    true,
};
