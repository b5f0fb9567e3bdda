/*
 * Turns the pause, resume and cancel commands into one store request that differs by its Control
 * value. The entry points hand a name and that value to control, which scans the arguments, opens
 * the store, asks for the change and maps the result to a printed line and an exit status: 0 done
 * or already so, 1 failed, 2 wrong usage.
 */
#include "fleet_control_command.h"

#include "fleet_command.h"
#include "fleet_store.h"

namespace
{

int control(const QString &name, Fleet_store::Control what, const QByteArrayList &args)
{
    Fleet_command::Arguments arguments;
    if (const QString error = Fleet_command::scanner(name, arguments).scan(args);
        !error.isEmpty() || arguments.operand.isEmpty())
        return Fleet_command::usage_error(name, error.isEmpty() ? QStringLiteral("needs NAME") : error);
    const QString &campaign = arguments.operand, &location = arguments.store;
    const std::unique_ptr<Fleet_store> store = Fleet_command::open_store(name, location);
    if (!store)
        return 1;
    QString why;
    switch (store->control(campaign, what, &why)) {
    case Fleet_store::Control_result::done:
        break;
    // Asking again for what already holds ends with 0, so a repeated pause is no failure to a
    // script.
    case Fleet_store::Control_result::unchanged:
        Fleet_command::print(QStringLiteral("%1 already").arg(why));
        return 0;
    case Fleet_store::Control_result::not_now:
        // `why` is the subject here and `name` the verb: for pause the line ends in "nothing to
        // pause".
        return Fleet_command::failure(name, QStringLiteral("%1: nothing to %2").arg(why, name));
    case Fleet_store::Control_result::no_such_campaign:
    case Fleet_store::Control_result::failed:
        return Fleet_command::failure(name, why);
    }
    // Cancel is the fallback of this chain, so a further Control value would be reported as a
    // cancellation.
    const QString done = what == Fleet_store::Control::pause    ? QStringLiteral("paused: no new job starts")
                         : what == Fleet_store::Control::resume ? QStringLiteral("resumed")
                                                                : QStringLiteral("cancelled: its jobs not started end as cancelled, running ones at their next step");
    Fleet_command::print(QStringLiteral("campaign \"%1\" %2").arg(campaign, done));
    return 0;
}

} // namespace

int run_fleet_pause(const cli_global_options &, const QByteArrayList &args)
{
    return control(QStringLiteral("pause"), Fleet_store::Control::pause, args);
}

int run_fleet_resume(const cli_global_options &, const QByteArrayList &args)
{
    return control(QStringLiteral("resume"), Fleet_store::Control::resume, args);
}

int run_fleet_cancel(const cli_global_options &, const QByteArrayList &args)
{
    return control(QStringLiteral("cancel"), Fleet_store::Control::cancel, args);
}
