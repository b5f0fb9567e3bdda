#include "fleet_add_command.h"

#include "fleet_campaign.h"
#include "fleet_command.h"
#include "fleet_store.h"

#include <QStringList>

#include <cstdio>

namespace
{

const QString name = QStringLiteral("add");

QString what_it_does(const Fleet_campaign &c)
{
    QStringList waves;
    for (const Fleet_campaign::Wave &w : c.waves)
        waves << w.text;
    return QStringLiteral("%1; waves %2%3")
        .arg(c.all_units ? QStringLiteral("every unit the relay lists")
                         : QStringLiteral("%1 target units").arg(c.targets.size()),
             waves.join(QStringLiteral(", ")),
             c.stop.given() ? QStringLiteral("; stop rule %1").arg(c.stop.text()) : QString());
}

} // namespace

int run_fleet_add(const cli_global_options &, const QByteArrayList &args)
{
    Fleet_command::Arguments arguments;
    if (const QString error = Fleet_command::scanner(name, arguments).scan(args);
        !error.isEmpty() || arguments.operand.isEmpty())
        return Fleet_command::usage_error(name, error.isEmpty() ? QStringLiteral("needs CAMPAIGN.ini")
                                                                : error);
    const QString &path = arguments.operand, &location = arguments.store;
    // Every mistake of the file is reported before anything is stored.
    QString problem;
    const std::optional<Fleet_campaign> campaign = Fleet_campaign::load(path, &problem);
    if (!campaign) {
        std::fprintf(stderr, "%s\n", problem.toLocal8Bit().constData());
        return Fleet_command::failure(name, QStringLiteral("the campaign is refused; nothing was "
                                                           "stored"));
    }
    const std::unique_ptr<Fleet_store> store =
        Fleet_command::open_store(name, location, Fleet_command::Missing::make);
    if (!store)
        return 1;
    switch (store->add(*campaign, &problem)) {
    case Fleet_store::Add_result::added:
        break;
    case Fleet_store::Add_result::name_taken:
        return Fleet_command::failure(name, problem + QStringLiteral("; nothing was stored"));
    case Fleet_store::Add_result::failed:
        return Fleet_command::failure(name, problem);
    }
    Fleet_command::print(QStringLiteral("campaign \"%1\" added to %2: %3")
                             .arg(campaign->name, store->description(), what_it_does(*campaign)));
    return 0;
}
